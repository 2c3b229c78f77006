/*
 * Plays named effects and music through one mixer, and decides which music should be heard. Sounds
 * are loaded from JSON recipes through the asset library and remembered by name. A null device
 * serves until a sound card, opened on a second thread, is adopted between frames. Components own
 * looping effects and music requests, and both are given up when the component is removed.
 * AfterFrame drives everything timed: the card's adoption, music fades, ducking, the settling
 * delay and the null device's mixing.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/audio/MusicLoop.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/ui/Button.h"
#include "platform/services/TextFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Shared by both loaders. On failure error says why; file is set as soon as the recipe is found,
// so that later messages can name it.
bool ReadRecipe(const std::string& ref, AssetLibrary& lib, nlohmann::json& out, std::string& file, std::string& error) {
    const std::string rel = "sounds/" + ref + ".json";
    fs::path path = lib.Locate(rel);
    if (path.empty()) {
        error = "no sound \"" + ref + "\" (" + rel + ")";
        return false;
    }
    file = path.string();
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = file + ": cannot be read";
        return false;
    }
    // Exceptions are turned off here, so a syntax error comes back as a discarded value.
    out = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
    if (out.is_discarded()) {
        error = file + ": not valid JSON";
        return false;
    }
    return true;
}

const char* ChannelName(Mixer::Channel c) { return c == Mixer::Channel::Music ? "music" : "effects"; }

}  // namespace

void AudioSystem::InstallAssets(AssetLibrary& assets) {
    assets.SetLoader<SoundClip>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        nlohmann::json j;
        std::string file;
        if (!ReadRecipe(ref, lib, j, file, *error)) return nullptr;
        SoundRecipe recipe;
        if (!SoundRecipe::Read(j, file, recipe, *error)) return nullptr;
        // Read before the recipe is moved: the order in which the arguments below are evaluated is
        // not fixed.
        const bool loops = recipe.loops();
        return std::make_unique<SoundClip>(std::move(recipe), loops);
    });
    assets.SetLoader<MusicLoop>([](const std::string& ref, AssetLibrary& lib, std::string* error) -> std::unique_ptr<Asset> {
        nlohmann::json j;
        std::string file;
        if (!ReadRecipe(ref, lib, j, file, *error)) return nullptr;
        auto m = std::make_unique<MusicLoop>();
        if (!m->Read(j, file, *error)) return nullptr;
        return m;
    });
}

// Shared with the opening thread, which writes card and error and then sets done. The game's
// thread reads those two only after it has seen done.
struct AudioSystem::CardOpening {
    std::thread thread;
    std::atomic<bool> done{false};
    std::unique_ptr<SdlAudioDevice> card;
    std::string error;
};

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device) : engine_(engine), device_(std::move(device)) {
    if (!device_) {
        auto null = std::make_unique<NullAudioDevice>(mixer_);
        // A plain view of the device that device_ owns; AdoptCard clears it when the card takes
        // over.
        null_ = null.get();
        device_ = std::move(null);
    }
    mixer_.SetChannelGain(Mixer::Channel::Music, kMusicLevel);
    InstallAssets(engine_.assets());
}

AudioSystem::~AudioSystem() {
    // The thread holds bare pointers to the mixer and to opening_, so it must finish before either
    // is destroyed. Closing the program can therefore wait for a slow sound server.
    if (opening_ && opening_->thread.joinable()) opening_->thread.join();
    // The device stops pulling before the mixer and the sounds go.
    opening_.reset();
    device_.reset();
}

// Installs the system once per engine; a later call returns the first one and does not run its
// beforeCard. A headless engine keeps the null device. Otherwise beforeCard runs just before the
// card is opened, on the opening thread where there is one, so it must not count on being on the
// game's thread.
AudioSystem& AudioSystem::Install(Engine& engine, std::function<void()> beforeCard) {
    if (auto* a = engine.system<AudioSystem>()) return *a;
    if (!engine.config().headless) {
        auto* a = engine.AddSystem(std::make_unique<AudioSystem>(engine));
        a->opening_ = std::make_unique<CardOpening>();
        CardOpening* o = a->opening_.get();
        Mixer* mixer = &a->mixer_;
        auto open = [o, mixer, beforeCard = std::move(beforeCard)] {
            if (beforeCard) beforeCard();
            o->card = SdlAudioDevice::Open(*mixer, o->error);
            // Released last, so that whoever sees done also sees the finished card and error.
            o->done.store(true, std::memory_order_release);
        };
#if defined(__EMSCRIPTEN__)
        open();  // no threads in the browser
#else
        // A sound server can take a good part of a second to answer: the first frames are
        // not kept waiting, and the null device keeps the voices' time meanwhile.
        o->thread = std::thread(open);
#endif
        // In the browser the card is ready by now and is taken at once. Elsewhere this usually
        // finds nothing yet, and AfterFrame keeps asking.
        a->AdoptCard();
        return *a;
    }
    return *engine.AddSystem(std::make_unique<AudioSystem>(engine));
}

uint32_t AudioSystem::Play(Engine& engine, const std::string& name, const SoundOptions& options) {
    auto* a = engine.system<AudioSystem>();
    return a ? a->PlaySound(name, options) : 0;
}

void AudioSystem::Stop(Engine& engine, uint32_t voice, float fadeSeconds) {
    if (auto* a = engine.system<AudioSystem>()) a->StopSound(voice, fadeSeconds);
}

const SoundClip* AudioSystem::Clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::string error;
    const SoundClip* c = engine_.assets().Get<SoundClip>(name, &error);
    if (!c) engine_.log().Error(error);
    // A failure is remembered as null too, so a missing sound is logged once and not at every
    // play.
    clips_[name] = c;
    return c;
}

const MusicLoop* AudioSystem::Music(const std::string& name) {
    if (auto it = loops_.find(name); it != loops_.end()) return it->second;
    std::string error;
    const MusicLoop* m = engine_.assets().Get<MusicLoop>(name, &error);
    if (!m) engine_.log().Error(error);
    loops_[name] = m;
    return m;
}

// Loads every recipe in the asset root's sounds folder and returns how many there were, or -1 at
// the first failure with the reason in error. A folder that cannot be listed counts as empty and
// gives 0.
int AudioSystem::Preload(std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(engine_.assets().root() / "sounds", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order varies between systems; sorting makes the first failure reported the same
    // everywhere.
    std::sort(files.begin(), files.end());
    int n = 0;
    for (auto& f : files) {
        std::string name = f.stem().string();
        // Music files are named music_*; the rest are effects.
        bool music = name.rfind("music_", 0) == 0;
        bool ok = music ? engine_.assets().Get<MusicLoop>(name, &error) != nullptr
                        : engine_.assets().Get<SoundClip>(name, &error) != nullptr;
        if (!ok) return -1;
        ++n;
    }
    return n;
}

size_t AudioSystem::bytes() const {
    size_t b = 0;
    // Failed names stay in the maps as null and are passed over.
    for (auto& [n, c] : clips_)
        if (c) b += c->bytes() + sizeof(SoundClip);
    for (auto& [n, m] : loops_)
        if (m) b += m->bytes();
    return b + sizeof(*this);
}

// Returns the voice's id for StopSound, or 0 when effects are off, the clip is missing or the
// mixer starts no voice.
uint32_t AudioSystem::PlaySound(const std::string& name, const SoundOptions& o) {
    if (!soundOn_) return 0;
    const SoundClip* clip = Clip(name);
    if (!clip) return 0;
    uint32_t id = mixer_.Play(*clip, Mixer::Channel::Effects, o.volume, o.pitch, o.pan, o.loop);
    if (!id) return 0;
    // Remembered so that removing the owner stops the loop. A loop without an owner is left to
    // whoever holds its id.
    if (o.loop && o.owner) ownedLoops_.push_back({o.owner, id});
    if (o.duck && !o.loop) {
        // A 2 second clip at pitch 0.5 lasts 4 seconds, and so does its duck. The longer of the
        // running and the new duck wins, so a short sound cannot end a long one early. The floor
        // on pitch keeps the division finite.
        duckLeft_ = std::max(duckLeft_, clip->seconds() / std::max(o.pitch, 0.05f));
        if (musicOn_) mixer_.SetChannelGain(Mixer::Channel::Music, MusicLevel(), 0.15f);
    }
    engine_.trace().Write("sound", {{"name", name}, {"channel", ChannelName(Mixer::Channel::Effects)}});
    return id;
}

void AudioSystem::StopSound(uint32_t voice, float fadeSeconds) { mixer_.Stop(voice, fadeSeconds); }

void AudioSystem::PushMusic(const Component* owner, const std::string& name) {
    // An owner has one entry at most; asking again moves it to the top. The last entry is the
    // music wanted, and the ones below wait for it to be popped.
    std::erase_if(musicStack_, [&](auto& e) { return e.first == owner; });
    musicStack_.push_back({owner, name});
    StartWantedMusic();
}

void AudioSystem::PopMusic(const Component* owner) {
    size_t before = musicStack_.size();
    std::erase_if(musicStack_, [&](auto& e) { return e.first == owner; });
    // A moment's grace: a retried level unloads and comes back a frame later, and its music
    // should play on rather than give way to the map's and start again.
    if (musicStack_.size() != before) musicSettleIn_ = kMusicSettle;
}

std::string AudioSystem::wantedMusic() const { return musicStack_.empty() ? std::string() : musicStack_.back().second; }

void AudioSystem::StartWantedMusic() {
    // Any pending settling is answered by this call.
    musicSettleIn_ = -1;
    const std::string want = musicOn_ ? wantedMusic() : std::string();
    // A level that returns within the grace period asks for the name already playing, and its loop
    // runs on without a restart.
    if (want == playingMusic_) return;
    playingMusic_ = want;
    if (want.empty()) {
        mixer_.PlayMusic(nullptr, kMusicFade);
        return;
    }
    const MusicLoop* loop = Music(want);
    // When the loop failed to load this passes null, which fades out the previous music instead of
    // leaving the wrong piece on.
    mixer_.PlayMusic(loop, kMusicFade);
    if (loop) engine_.trace().Write("sound", {{"name", want}, {"channel", ChannelName(Mixer::Channel::Music)}});
}

void AudioSystem::SetSoundOn(bool on) {
    if (on == soundOn_) return;
    soundOn_ = on;
    if (!on) {
        mixer_.StopChannel(Mixer::Channel::Effects, 0.05f);
        // The stopped loops are forgotten; turning effects on again does not bring them back.
        ownedLoops_.clear();
    }
}

void AudioSystem::SetMusicOn(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    if (!on) {
        // Fade the channel, then let the loop go: a cut would click.
        mixer_.SetChannelGain(Mixer::Channel::Music, 0, kMusicFade);
        musicStopIn_ = kMusicFade;
        // Cleared although the loop is still fading, so that switching music back on does not take
        // it for already playing.
        playingMusic_.clear();
        return;
    }
    // Cancels a stop still pending from switching off, which would otherwise silence the music
    // started below.
    musicStopIn_ = -1;
    mixer_.SetChannelGain(Mixer::Channel::Music, MusicLevel(), 0.05f);
    playingMusic_.clear();
    StartWantedMusic();
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    mixer_.SetPaused(paused);
    device_->SetPaused(paused);
}

// On the game's thread, between frames: the null device stops, the card starts pulling.
void AudioSystem::AdoptCard() {
    // The acquire matches the release in the opening thread and makes card and error readable
    // here.
    if (!opening_ || !opening_->done.load(std::memory_order_acquire)) return;
    if (opening_->thread.joinable()) opening_->thread.join();
    if (auto card = std::move(opening_->card)) {
        // The description is logged while card still holds the device; it is moved away below.
        engine_.log().Line(card->description());
        // The card's thread never synthesises: samples are made on first play, on this thread.
        mixer_.MakeDeferredSamples();
        card->Start();
        device_ = std::move(card);
        null_ = nullptr;
    } else {
        engine_.log().Line(opening_->error + "; playing silently");
    }
    opening_.reset();
}

void AudioSystem::AfterFrame() {
    AdoptCard();
    const float dt = engine_.time().deltaTime;
    if (musicStopIn_ >= 0 && !paused_) {
        musicStopIn_ -= dt;
        // The channel has faded to nothing by now, so the loop can be dropped without a further
        // fade.
        if (musicStopIn_ < 0) mixer_.PlayMusic(nullptr, 0);
    }
    if (duckLeft_ > 0) {
        duckLeft_ -= dt;
        // With music off the countdown still runs but the gain is left alone, or the end of a duck
        // would bring the muted channel back up.
        if (duckLeft_ <= 0 && musicOn_) mixer_.SetChannelGain(Mixer::Channel::Music, kMusicLevel, 0.8f);
    }
    if (musicSettleIn_ >= 0) {
        musicSettleIn_ -= dt;
        if (musicSettleIn_ < 0) StartWantedMusic();
    }
    device_->Advance(dt);
    // Comes after Advance so that voices the null device has just finished are dropped in the same
    // frame. This also clears loops ended through StopSound.
    std::erase_if(ownedLoops_, [&](auto& e) { return !mixer_.IsPlaying(e.second); });
}

void AudioSystem::ComponentAdded(Component* c) {
    if (auto* b = ComponentCast<Button>(c))
        b->AddListener([this] {
            // The name is looked up at each press, so a changed button sound also reaches buttons
            // added earlier.
            if (!buttonSound_.empty()) PlaySound(buttonSound_);
        });
}

// The pointer is only compared, never followed. Loops fade briefly, while music is given up
// through PopMusic and its delay.
void AudioSystem::ComponentRemoved(Component* c) {
    for (auto& [owner, voice] : ownedLoops_)
        if (owner == c) mixer_.Stop(voice, 0.15f);
    std::erase_if(ownedLoops_, [&](auto& e) { return e.first == c; });
    PopMusic(c);
}

}  // namespace platform
