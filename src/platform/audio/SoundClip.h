#pragma once
#include <cstdint>
#include <vector>

#include "platform/scenefile/Asset.h"

namespace platform {

// A mono sound ready to mix: samples at the mixer's rate, made once and kept for the run.
// One guard sample past the end lets the mixer interpolate without a bounds test.
class SoundClip : public Asset {
public:
    SoundClip() = default;
    explicit SoundClip(std::vector<float> samples, bool loops = false) { SetSamples(std::move(samples), loops); }

    void SetSamples(std::vector<float> samples, bool loops);
    // Frames without the guard.
    uint32_t length() const { return length_; }
    const float* data() const { return samples_.data(); }
    bool loops() const { return loops_; }
    float seconds() const;
    float Peak() const;
    size_t bytes() const { return samples_.capacity() * sizeof(float); }

private:
    std::vector<float> samples_;
    uint32_t length_ = 0;
    bool loops_ = false;
};

}  // namespace platform
