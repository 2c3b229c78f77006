#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class SoundClip;
class MusicLoop;

// Mixes effect voices and one music stream into interleaved stereo floats. The game's thread
// starts and stops voices; the device's thread calls Mix. Both take one short lock; Mix
// allocates nothing, its buffers are made here.
class Mixer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxVoices = 48;
    static constexpr int kMaxMusicVoices = 16;   // of kMaxVoices
    static constexpr int kBlock = 1024;          // frames mixed at a time
    // Peaks are held below this by the limiter.
    static constexpr float kCeiling = 0.891f;     // -1 dBFS

    enum class Channel : uint8_t { Effects = 0, Music = 1 };
    static constexpr int kChannels = 2;

    Mixer();

    // Answers the voice's id, never 0. A full mixer gives up its oldest one-shot voice.
    uint32_t Play(const SoundClip& clip, Channel channel, float gain = 1, float pitch = 1, float pan = 0, bool loop = false);
    // Fades the voice out over `fadeSeconds` (at least a few milliseconds, so it never clicks).
    void Stop(uint32_t voice, float fadeSeconds = 0.01f);
    void StopChannel(Channel channel, float fadeSeconds = 0.01f);
    // The channel's gain moves to `gain` over `fadeSeconds`.
    void SetChannelGain(Channel channel, float gain, float fadeSeconds = 0);
    float channelGain(Channel channel) const;
    // Starts `loop` from its beginning with a fade-in; the music playing fades out. Null stops.
    void PlayMusic(const MusicLoop* loop, float fadeSeconds = 0.3f);
    const MusicLoop* music() const;
    void SetPaused(bool paused);
    bool paused() const;

    bool IsPlaying(uint32_t voice) const;
    int ActiveVoices() const;
    int ActiveVoices(Channel channel) const;

    // Writes `frames` stereo frames (2 floats each) to `out`. Paused, the output fades to
    // silence in a few milliseconds and the voices hold until resumed, fading back in.
    void Mix(float* out, int frames);
    // Moves on `frames` as Mix would (voices end, notes start and fades run on the same
    // frames) without making a sample: for a run that nobody listens to.
    void Skip(int frames);

    // A mixer driven on the game's own thread may synthesise a clip when it first mixes it;
    // one with a device thread has every clip's samples made before the voice starts.
    void SetDeferredSamples(bool on) { deferSamples_ = on; }
    // Before a device thread starts pulling a mixer that deferred its samples: makes the
    // samples of every voice in flight and of the music's instruments, and defers no more.
    void MakeDeferredSamples();

private:
    struct Voice {
        const SoundClip* clip = nullptr;
        const int16_t* data = nullptr;  // the clip's samples, once made
        uint32_t length = 0;
        uint32_t id = 0;          // 0: free
        uint32_t delay = 0;       // frames of silence before it starts (music notes inside a block)
        uint64_t pos = 0;         // frames, 32.32 fixed point
        uint64_t step = 1ull << 32;
        float gain = 1, left = 1, right = 1;
        float fade = 1;           // its own envelope for stops
        float fadeStep = 0;       // per frame, negative while stopping
        Channel channel = Channel::Effects;
        bool loop = false;
        bool music = false;       // started by the sequencer
    };
    struct Ramp {
        float value = 1, target = 1, step = 0;
    };

    uint32_t StartLocked(const SoundClip& clip, Channel ch, float gain, float pitch, float pan, bool loop,
                         bool music, uint32_t delay);
    void StopLocked(Voice& v, float fadeSeconds);
    void SequenceLocked(int frames);
    void MixBlock(float* out, int frames);
    // Adds the voice's next frames from `from` into the bus; frees it when it ends.
    static void Render(Voice& v, float* bus, int from, int frames);
    // Render's bookkeeping without the samples.
    static void Advance(Voice& v, int from, int frames);

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    std::array<Ramp, kChannels> channels_{};
    uint32_t nextId_ = 1;
    bool paused_ = false;
    bool deferSamples_ = false;
    // Music: the loop playing, where it is, and its own fade for changes of piece.
    const MusicLoop* music_ = nullptr;
    uint32_t musicPos_ = 0;
    size_t musicNext_ = 0;
    Ramp musicFade_;
    Ramp master_;                 // fades for pause and resume
    std::vector<float> bus_;      // one channel's mix of a block
    // The limiter's envelope.
    float peak_ = 0;
    float release_;
};

}  // namespace platform
