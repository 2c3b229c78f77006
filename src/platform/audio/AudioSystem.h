#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"
#include "platform/core/EngineSystem.h"

namespace platform {

class Engine;
class AssetLibrary;
class SoundClip;
class MusicLoop;
class NullAudioDevice;

// How one sound is played.
struct SoundOptions {
    float volume = 1;
    float pitch = 1;                  // playback rate: 2 is an octave up and half as long
    float pan = 0;                    // -1 left .. 1 right
    bool loop = false;
    const Component* owner = nullptr; // a loop stops when its owner goes
    bool duck = false;                // the music steps back while it plays (jingles)
};

// Sound for the engine: named sounds synthesised from recipes in sounds/ on first use, effect
// voices and one music loop through the mixer, the sound and music switches, and pause. Every
// sound started is traced ("sound", name and channel), so a replay shows what was heard.
//
// Game code plays a cue in one line:  AudioSystem::Play(engine(), "steer");
class AudioSystem : public EngineSystem {
public:
    // `device` null: the null device, mixing in step with game time.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;

    // Adds sound to an engine: the sound card for a windowed run, the null device headless or
    // when there is no card. The card opens on a thread of its own, once `beforeCard` (when
    // given) has returned: SDL starts its parts one at a time.
    static AudioSystem& Install(Engine& engine, std::function<void()> beforeCard = {});
    // Teaches an asset library to read sounds/<name>.json as sounds and music loops.
    static void InstallAssets(AssetLibrary& assets);

    // The one-line cue: plays `name` when the engine has sound. Answers the voice, 0 for none.
    static uint32_t Play(Engine& engine, const std::string& name, const SoundOptions& options = {});
    static void Stop(Engine& engine, uint32_t voice, float fadeSeconds = 0.1f);

    uint32_t PlaySound(const std::string& name, const SoundOptions& options = {});
    void StopSound(uint32_t voice, float fadeSeconds = 0.1f);
    bool IsPlaying(uint32_t voice) const { return mixer_.IsPlaying(voice); }

    // Music is a stack of requests: the newest plays, and when its owner goes (a level's
    // controller with its scene) the one below comes back.
    void PushMusic(const Component* owner, const std::string& name);
    void PopMusic(const Component* owner);
    // The loop asked for last, empty for none; it plays only while music is on.
    std::string wantedMusic() const;

    // Off stops what plays at once (music fades) and refuses new sounds until on again.
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);
    bool soundOn() const { return soundOn_; }
    bool musicOn() const { return musicOn_; }

    // With the game: a window in the background or minimised.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // Every interface button plays this sound when pressed; empty for none.
    void SetButtonSound(std::string name) { buttonSound_ = std::move(name); }

    // Loaded and synthesised on first use; null (logged once) when there is no such recipe.
    const SoundClip* Clip(const std::string& name);
    const MusicLoop* Music(const std::string& name);
    // Loads every recipe in sounds/ now; answers how many, or -1 with `error`.
    int Preload(std::string& error);
    // Samples and notes held by the sounds loaded so far.
    size_t bytes() const;

    Mixer& mixer() { return mixer_; }
    AudioDevice& device() { return *device_; }
    // The null device when that is the one in use.
    NullAudioDevice* nullDevice() const { return null_; }

    // Music sits under the effects.
    static constexpr float kMusicLevel = 0.35f;
    static constexpr float kMusicFade = 0.6f;
    static constexpr float kMusicSettle = 0.3f;
    static constexpr float kDuckLevel = 0.35f;  // of the music's level, under a jingle

    void AfterFrame() override;
    void ComponentAdded(Component* c) override;
    void ComponentRemoved(Component* c) override;

private:
    struct CardOpening;
    void AdoptCard();
    void StartWantedMusic();
    float MusicLevel() const { return duckLeft_ > 0 ? kMusicLevel * kDuckLevel : kMusicLevel; }

    Engine& engine_;
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    NullAudioDevice* null_ = nullptr;
    bool soundOn_ = true, musicOn_ = true, paused_ = false;
    std::string buttonSound_;
    std::vector<std::pair<const Component*, std::string>> musicStack_;
    std::string playingMusic_;
    float musicStopIn_ = -1;  // seconds until a faded-out loop stops
    float musicSettleIn_ = -1;
    float duckLeft_ = 0;  // seconds the music stays stepped back  // seconds until the music follows a request that went
    std::vector<std::pair<const Component*, uint32_t>> ownedLoops_;
    std::map<std::string, const SoundClip*> clips_;
    std::map<std::string, const MusicLoop*> loops_;
    // The sound card being opened on another thread; the null device plays until it answers.
    std::unique_ptr<CardOpening> opening_;
};

}  // namespace platform
