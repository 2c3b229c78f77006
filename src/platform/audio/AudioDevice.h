#pragma once
#include <string>

namespace platform {

// Where the mixer's output goes: a sound card pulling on its own thread, or nothing at all.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // The device pulls the mixer by itself, in real time.
    virtual bool pullsItself() const = 0;
    // Game time passed: a device that does not pull mixes this much on the caller's thread.
    virtual void Advance(double seconds) {}
    virtual void SetPaused(bool paused) = 0;
    virtual std::string description() const = 0;
};

}  // namespace platform
