#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Mixer.h"

namespace platform {

NullAudioDevice::NullAudioDevice(Mixer& mixer) : mixer_(mixer) {
    // Everything mixes on the game's thread, so a sound is synthesised only once it is heard.
    mixer_.SetDeferredSamples(true);
}

void NullAudioDevice::Advance(double seconds) {
    if (paused_ || seconds <= 0) return;
    due_ += seconds * Mixer::kSampleRate;
    // Whole frames only; the rest carries over, so no time is lost between frames.
    int64_t target = static_cast<int64_t>(std::floor(due_ + 1e-6));
    while (mixed_ < target) {
        int n = static_cast<int>(std::min<int64_t>(target - mixed_, Mixer::kBlock));
        if (capture_) {
            mixer_.Mix(scratch_.data(), n);
            captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + 2 * n);
        } else {
            // Nobody listens: voices still end on the frames they would, with no samples made.
            mixer_.Skip(n);
        }
        mixed_ += n;
    }
}

void NullAudioDevice::Capture(bool on) {
    capture_ = on;
    if (on) scratch_.resize(2 * Mixer::kBlock);
}

}  // namespace platform
