/*
 * Keeps a mono sound as 16-bit samples, filled at once from floats or rendered from a recipe on
 * the first call to data(). Both paths end in Store, which adds the guard. Once rendered, a clip
 * drops its recipe and behaves like one given its samples.
 */
#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/Mixer.h"

namespace platform {

// recipe_ is declared before length_, so frames() reads the recipe already moved in.
SoundClip::SoundClip(SoundRecipe recipe, bool loops)
    : recipe_(std::move(recipe)), pending_(true), length_(static_cast<uint32_t>(recipe_.frames())), loops_(loops) {}

void SoundClip::SetSamples(std::vector<float> samples, bool loops) {
    pending_ = false;
    recipe_ = SoundRecipe{};
    length_ = static_cast<uint32_t>(samples.size());
    loops_ = loops;
    Store(samples);
}

// Reads loops_ and length_, so set both first; an empty clip still gets a guard of 0.
void SoundClip::Store(const std::vector<float>& samples) const {
    samples_.resize(samples.size() + 1);
    for (size_t i = 0; i < samples.size(); ++i)
        samples_[i] = static_cast<int16_t>(std::lrint(std::clamp(samples[i] * 32768.f, -32768.f, 32767.f)));
    // A loop's guard repeats its first sample, so the seam interpolates into the start.
    samples_.back() = loops_ && length_ ? samples_.front() : int16_t{0};
}

void SoundClip::Make() const {
    std::vector<float> samples;
    recipe_.Render(samples);
    Store(samples);
    recipe_ = SoundRecipe{};
    pending_ = false;
}

float SoundClip::seconds() const { return static_cast<float>(length_) / static_cast<float>(Mixer::kSampleRate); }

float SoundClip::Peak() const {
    const int16_t* d = data();
    int p = 0;
    for (uint32_t i = 0; i < length_; ++i) p = std::max(p, std::abs(static_cast<int>(d[i])));
    return static_cast<float>(p) * kScale;
}

}  // namespace platform
