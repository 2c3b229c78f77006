#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class Mixer;

// Headless runs: mixes on the game's thread in step with game time, so voices end at the same
// frame on every run, and the output can be kept for a test to look at.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(Mixer& mixer);

    bool pullsItself() const override { return false; }
    void Advance(double seconds) override;
    void SetPaused(bool paused) override { paused_ = paused; }
    std::string description() const override { return "null audio device"; }

    // Keeps every frame mixed from now on (interleaved stereo), or stops keeping them.
    void Capture(bool on);
    const std::vector<float>& captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }
    int64_t framesMixed() const { return mixed_; }

private:
    Mixer& mixer_;
    std::vector<float> scratch_;
    std::vector<float> captured_;
    double due_ = 0;
    int64_t mixed_ = 0;
    bool capture_ = false;
    bool paused_ = false;
};

}  // namespace platform
