#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Mixer.h"

namespace platform {

NullAudioDevice::NullAudioDevice(Mixer& mixer) : mixer_(mixer), scratch_(2 * Mixer::kBlock) {}

void NullAudioDevice::Advance(double seconds) {
    if (paused_ || seconds <= 0) return;
    due_ += seconds * Mixer::kSampleRate;
    // Whole frames only; the rest carries over, so no time is lost between frames.
    int64_t target = static_cast<int64_t>(std::floor(due_ + 1e-6));
    while (mixed_ < target) {
        int n = static_cast<int>(std::min<int64_t>(target - mixed_, Mixer::kBlock));
        mixer_.Mix(scratch_.data(), n);
        if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + 2 * n);
        mixed_ += n;
    }
}

void NullAudioDevice::Capture(bool on) { capture_ = on; }

}  // namespace platform
