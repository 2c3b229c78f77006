#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include "platform/audio/Mixer.h"

namespace platform {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(mixer));
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: a tap's click follows the finger
    want.callback = &SdlAudioDevice::Pull;
    want.userdata = d.get();
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d->device_) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    d->description_ = std::string("audio: ") + (driver ? driver : "?") + ", " + std::to_string(have.freq) + " Hz, " +
                      std::to_string(have.samples) + " frames a buffer";
    return d;
}

void SdlAudioDevice::Start() { SDL_PauseAudioDevice(device_, 0); }

SdlAudioDevice::~SdlAudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The device keeps pulling: the paused mixer fades to silence and holds, where stopping the
// device would cut the last buffer off mid-wave.
void SdlAudioDevice::SetPaused(bool) {}

void SdlAudioDevice::Pull(void* self, uint8_t* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    d->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace platform
