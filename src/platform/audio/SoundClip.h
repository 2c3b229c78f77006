#pragma once
#include <cstdint>
#include <vector>

#include "platform/scenefile/Asset.h"

namespace platform {

// A mono sound ready to mix: 16-bit samples at the mixer's rate (full scale 32768), made once
// and kept for the run. One guard sample past the end lets the mixer interpolate without a
// bounds test.
class SoundClip : public Asset {
public:
    SoundClip() = default;
    explicit SoundClip(std::vector<float> samples, bool loops = false) { SetSamples(std::move(samples), loops); }

    void SetSamples(std::vector<float> samples, bool loops);
    // Samples past full scale are held at it.
    // Frames without the guard.
    uint32_t length() const { return length_; }
    const int16_t* data() const { return samples_.data(); }
    static constexpr float kScale = 1.f / 32768.f;
    bool loops() const { return loops_; }
    float seconds() const;
    float Peak() const;
    size_t bytes() const { return samples_.capacity() * sizeof(int16_t); }

private:
    std::vector<int16_t> samples_;
    uint32_t length_ = 0;
    bool loops_ = false;
};

}  // namespace platform
