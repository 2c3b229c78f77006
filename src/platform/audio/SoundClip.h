#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/SoundRecipe.h"
#include "platform/scenefile/Asset.h"

namespace platform {

// A mono sound ready to mix: 16-bit samples at the mixer's rate (full scale 32768), made once
// and kept for the run. One guard sample past the end lets the mixer interpolate without a
// bounds test. A clip made from a recipe knows its length at once and synthesises its samples
// when they are first asked for, so a run that never hears a sound never pays for it.
class SoundClip : public Asset {
public:
    SoundClip() = default;
    explicit SoundClip(std::vector<float> samples, bool loops = false) { SetSamples(std::move(samples), loops); }
    explicit SoundClip(SoundRecipe recipe, bool loops);

    void SetSamples(std::vector<float> samples, bool loops);
    // Samples past full scale are held at it.
    // Frames without the guard.
    uint32_t length() const { return length_; }
    // Synthesises a recipe's samples on first use: call it on one thread at a time.
    const int16_t* data() const {
        if (pending_) Make();
        return samples_.data();
    }
    bool ready() const { return !pending_; }
    static constexpr float kScale = 1.f / 32768.f;
    bool loops() const { return loops_; }
    float seconds() const;
    float Peak() const;
    size_t bytes() const { return samples_.capacity() * sizeof(int16_t); }

private:
    void Make() const;
    void Store(const std::vector<float>& samples) const;

    mutable std::vector<int16_t> samples_;
    mutable SoundRecipe recipe_;
    mutable bool pending_ = false;
    uint32_t length_ = 0;
    bool loops_ = false;
};

}  // namespace platform
