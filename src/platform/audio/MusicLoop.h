#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/scenefile/Asset.h"

namespace platform {

// A short piece that repeats: instruments synthesised once from recipes, and the notes that
// play them at their pitches. The mixer's sequencer turns the notes into voices as it plays,
// so a loop costs its instruments' few seconds of samples, not its whole length.
class MusicLoop : public Asset {
public:
    struct Note {
        uint32_t start = 0;       // frames from the loop's start
        const SoundClip* clip = nullptr;
        float pitch = 1;          // playback rate
        float gain = 1;
        float pan = 0;
    };

    // Reads {"tempo", "beats", "gain", "instruments": {name: recipe with "root"}, "parts": [...]}.
    bool Read(const nlohmann::json& j, const std::string& file, std::string& error);

    uint32_t loopLength() const { return loopLength_; }
    float gain() const { return gain_; }
    // Sorted by start.
    const std::vector<Note>& notes() const { return notes_; }
    size_t bytes() const;
    // Synthesises every instrument now, ahead of a mixer that must not wait for one.
    void Prepare() const;

    // Semitones from C-1 for a name such as "C4", "F#5", "Bb3"; false when it is none.
    static bool NoteNumber(const std::string& name, int& out);

private:
    std::vector<std::unique_ptr<SoundClip>> instruments_;
    std::vector<Note> notes_;
    uint32_t loopLength_ = 0;
    float gain_ = 1;
};

}  // namespace platform
