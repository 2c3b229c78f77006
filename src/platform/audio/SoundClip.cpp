#include "platform/audio/SoundClip.h"

#include <cmath>

#include "platform/audio/Mixer.h"

namespace platform {

void SoundClip::SetSamples(std::vector<float> samples, bool loops) {
    length_ = static_cast<uint32_t>(samples.size());
    loops_ = loops;
    // A loop's guard repeats its first sample, so the seam interpolates into the start.
    float guard = loops && !samples.empty() ? samples.front() : 0.f;
    samples.push_back(guard);
    samples.shrink_to_fit();
    samples_ = std::move(samples);
}

float SoundClip::seconds() const { return static_cast<float>(length_) / static_cast<float>(Mixer::kSampleRate); }

float SoundClip::Peak() const {
    float p = 0;
    for (uint32_t i = 0; i < length_; ++i) p = std::max(p, std::fabs(samples_[i]));
    return p;
}

}  // namespace platform
