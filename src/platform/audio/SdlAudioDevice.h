#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

class Mixer;

// The sound card through SDL2's audio: stereo floats at the mixer's rate, pulled on SDL's
// audio thread. SDL converts when the card wants another format.
class SdlAudioDevice : public AudioDevice {
public:
    // Null with `error` set when there is no audio to open. The device opens paused: it pulls
    // the mixer once started.
    static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer, std::string& error);
    void Start();
    ~SdlAudioDevice() override;

    bool pullsItself() const override { return true; }
    void SetPaused(bool paused) override;
    std::string description() const override { return description_; }

private:
    explicit SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    static void Pull(void* self, uint8_t* stream, int bytes);
    Mixer& mixer_;
    uint32_t device_ = 0;
    std::string description_;
};

}  // namespace platform
