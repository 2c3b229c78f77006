/*
 * Runs the audio system inside a real engine whose null device records the mix, so a test can
 * check samples, mixer state and trace lines together. The fixture writes its recipes to a
 * temporary folder, then builds the engine on that folder and installs the audio system. A test
 * starts sounds or music, moves time on with Run, and compares voice ids and channel gains with
 * RecentPeak and TracedSounds. Timings in the tests lean on the lengths written in those recipes,
 * so changing a recipe means checking the waits too. The last test stands outside the fixture,
 * because it needs an engine that is not headless.
 */
#include "platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/audio/MusicLoop.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/Registration.h"
#include "platform/audio/SoundCue.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/ui/Button.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1 / 60.f;

// Holds nothing: it gives music and loops an owner whose life a test can end by destroying its
// object.
struct Owner : Component {};

// An engine with the null device and a few small recipes of known lengths.
class Audio : public testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's files, as
    // TearDown deletes the whole folder.
    fs::path dir = fs::temp_directory_path() / ("bt-audio-" + std::to_string(::getpid()));
    std::unique_ptr<Engine> e;
    std::unique_ptr<LogCapture> logs;
    AudioSystem* audio = nullptr;

    void SetUp() override {
        fs::create_directories(dir / "sounds");
        // Half a second long: the tests wait 0.45 s to find it still playing and 0.55 s to find it
        // over.
        std::ofstream(dir / "sounds/tone.json") << R"({"layers": [{"wave": "square", "freq": 300, "length": 0.5, "attack": 0.001, "release": 0.001}]})";
        std::ofstream(dir / "sounds/hum.json") << R"({"loop": true, "length": 0.2, "layers": [{"wave": "sine", "freq": 100, "length": 0.3}]})";
        // At 120 beats a minute, 4 beats make a 2 s loop with one note each 0.5 s, so a 0.5 s
        // window of RecentPeak takes in a whole beat wherever it falls.
        const char* music = R"({"tempo": 120, "beats": 4, "instruments": {"p": {"root": "C4", "layers": [
            {"wave": "triangle", "freq": "C4", "length": 0.45, "attack": 0.001, "release": 0.05}]}},
            "parts": [{"instrument": "p", "notes": "C4 E4 G4 C5"}]})";
        std::ofstream(dir / "sounds/music_a.json") << music;
        // Both loops hold the same notes, so the tests tell them apart by name and by the pointer
        // from Music(), not by ear.
        std::ofstream(dir / "sounds/music_b.json") << music;
        EngineConfig cfg;
        cfg.assetsDir = dir;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<LogCapture>(e->log());
        e->registry().Register<Owner>("Owner");
        // The Cues scene names Button by its type, so the type has to be registered before that
        // scene loads.
        e->registry().Register<Button>("Button");
        audio::RegisterComponents(e->registry());
        audio = &AudioSystem::Install(*e);
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise use a
        // null device.
        ASSERT_TRUE(audio->nullDevice());
        // Switched on before a test plays anything, since RecentPeak reads nothing but what was
        // captured.
        audio->nullDevice()->Capture(true);
        e->trace().Open((dir / "trace.jsonl").string(), nullptr);
    }
    // The log capture was built on the engine's log and goes before it; the folder goes last, as
    // the engine's trace file lies in it.
    void TearDown() override {
        logs.reset();
        e.reset();
        fs::remove_all(dir);
    }
    void Run(double seconds) { e->RunFor(seconds, kDt); }
    // The loudest sample mixed in the last `seconds`.
    float RecentPeak(double seconds) {
        // Samples are interleaved stereo, two floats a frame: at 44100 frames a second, 0.1 s is
        // the last 8820 floats. With less captured than asked for, all of it is searched, and an
        // empty capture gives 0.
        const auto& c = audio->nullDevice()->captured();
        size_t n = std::min(c.size(), static_cast<size_t>(2 * seconds * Mixer::kSampleRate));
        float p = 0;
        for (size_t i = c.size() - n; i < c.size(); ++i) p = std::max(p, std::fabs(c[i]));
        return p;
    }
    // The sounds traced so far, as "name/channel".
    std::vector<std::string> TracedSounds() {
        // Flushes all open C output streams, so that trace lines still in a buffer are in the file
        // when it is read back.
        std::fflush(nullptr);
        std::vector<std::string> out;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            // One JSON object stands on each line. A line that does not parse throws, which fails
            // the test rather than hiding the line.
            auto j = nlohmann::json::parse(line);
            if (j["kind"] == "sound") out.push_back(j["name"].get<std::string>() + "/" + j["channel"].get<std::string>());
        }
        return out;
    }
    // The component comes back, not the object: PushMusic takes it as owner, and its object() is
    // what a test destroys.
    Owner* NewOwner(const char* name) {
        SceneObject* o = e->CreateObject(name);
        return o->AddComponent<Owner>();
    }
};

TEST_F(Audio, ASoundPlaysForItsLengthAndEveryStartIsTraced) {
    uint32_t v = AudioSystem::Play(*e, "tone");
    ASSERT_NE(v, 0u);
    Run(0.45);
    EXPECT_TRUE(audio->IsPlaying(v));
    EXPECT_GT(RecentPeak(0.1), 0.5f);
    // 0.55 s in all, 0.05 s past the tone's end; the 0.04 s window below therefore lies wholly
    // after it.
    Run(0.1);
    EXPECT_FALSE(audio->IsPlaying(v));
    EXPECT_EQ(RecentPeak(0.04), 0.f);

    // Asked for twice, so that the count below shows the second failure adds no log line.
    EXPECT_EQ(AudioSystem::Play(*e, "no_such_sound"), 0u);
    EXPECT_EQ(AudioSystem::Play(*e, "no_such_sound"), 0u);
    EXPECT_EQ(std::count_if(logs->lines().begin(), logs->lines().end(),
                            [](const std::string& l) { return l.find("no sound \"no_such_sound\" (sounds/no_such_sound.json)") != std::string::npos; }),
              1)
        << "logged once";
    audio->PushMusic(NewOwner("map"), "music_a");
    // The two failed plays are absent: a sound that could not start is not traced.
    EXPECT_EQ(TracedSounds(), (std::vector<std::string>{"tone/effects", "music_a/music"}));
}

TEST_F(Audio, SoundOffStopsWhatPlaysAndRefusesNewSounds) {
    uint32_t loop = AudioSystem::Play(*e, "hum", {.loop = true});
    uint32_t tone = AudioSystem::Play(*e, "tone");
    Run(0.1);
    // At 0.1 s neither voice is near its own end, one being a loop and the other a 0.5 s tone, so
    // what ends them by 0.2 s is the switch.
    audio->SetSoundOn(false);
    Run(0.1);
    EXPECT_FALSE(audio->IsPlaying(loop));
    EXPECT_FALSE(audio->IsPlaying(tone));
    EXPECT_EQ(RecentPeak(0.04), 0.f);
    // A refused play answers 0, the same as for a missing sound.
    EXPECT_EQ(AudioSystem::Play(*e, "tone"), 0u);
    audio->SetSoundOn(true);
    EXPECT_NE(AudioSystem::Play(*e, "tone"), 0u);
}

TEST_F(Audio, MusicOffFadesRatherThanCutsAndOnStartsItAgain) {
    audio->PushMusic(NewOwner("map"), "music_a");
    Run(1.0);
    const float playing = RecentPeak(0.5);
    EXPECT_GT(playing, 0.05f);
    audio->SetMusicOn(false);
    // Two frames are about 0.033 s; a cut would already have the gain at 0 here.
    Run(2 * kDt);
    EXPECT_GT(audio->mixer().channelGain(Mixer::Channel::Music), 0.5f * AudioSystem::kMusicLevel) << "no cut";
    // The extra 0.2 s leaves a stretch after the fade in which the 0.1 s window must be fully
    // silent.
    Run(AudioSystem::kMusicFade + 0.2);
    EXPECT_EQ(RecentPeak(0.1), 0.f);
    EXPECT_EQ(audio->mixer().music(), nullptr);
    EXPECT_EQ(audio->mixer().ActiveVoices(Mixer::Channel::Music), 0);

    // Nothing is pushed again: the loop asked for before the switch went off is the one that
    // starts.
    audio->SetMusicOn(true);
    Run(1.0);
    EXPECT_EQ(audio->mixer().music(), audio->Music("music_a"));
    EXPECT_GT(RecentPeak(0.5), 0.5f * playing);
}

TEST_F(Audio, AJingleStepsTheMusicBackWhileItPlays) {
    audio->PushMusic(NewOwner("map"), "music_a");
    AudioSystem::Play(*e, "tone", {.duck = true});  // 0.5 s
    // The tone has 0.2 s left, and the music's move down to the ducked level has to be complete.
    Run(0.3);
    EXPECT_NEAR(audio->mixer().channelGain(Mixer::Channel::Music), AudioSystem::kMusicLevel * AudioSystem::kDuckLevel, 1e-4f);
    // Switched off and on under the jingle, the music comes back stepped back.
    audio->SetMusicOn(false);
    audio->SetMusicOn(true);
    // Now 0.4 s into the tone, so the jingle still holds the music down.
    Run(0.1);
    EXPECT_NEAR(audio->mixer().channelGain(Mixer::Channel::Music), AudioSystem::kMusicLevel * AudioSystem::kDuckLevel, 1e-4f);
    // Runs to 1.1 s after the tone's end, which leaves time for the music to climb back to its
    // full level.
    Run(1.2);
    EXPECT_NEAR(audio->mixer().channelGain(Mixer::Channel::Music), AudioSystem::kMusicLevel, 1e-4f);
}

TEST_F(Audio, ALevelsMusicGivesWayToTheMapsWhenItsOwnerGoes) {
    audio->PushMusic(NewOwner("map"), "music_a");
    Owner* level = NewOwner("level");
    audio->PushMusic(level, "music_b");
    EXPECT_EQ(audio->mixer().music(), audio->Music("music_b"));
    // Shares its owner with the music, so destroying one object must end both.
    uint32_t river = AudioSystem::Play(*e, "hum", {.loop = true, .owner = level});
    Run(0.5);
    e->Destroy(&level->object());
    Run(0.5);
    EXPECT_EQ(audio->wantedMusic(), "music_a");
    EXPECT_EQ(audio->mixer().music(), audio->Music("music_a"));
    EXPECT_FALSE(audio->IsPlaying(river)) << "a loop goes with its owner";
    // A retry: the level goes and a fresh copy asks again a frame later; its music plays on.
    Owner* first = NewOwner("level");
    audio->PushMusic(first, "music_b");
    // Long enough for music_b to be under way again before its starts are counted.
    Run(1.0);
    auto count = [&](const char* s) {
        std::vector<std::string> all = TracedSounds();
        return std::count(all.begin(), all.end(), std::string(s));
    };
    const auto traced = count("music_b/music");
    e->Destroy(&first->object());
    // For this one frame no level asks for music. The map's loop must not jump in yet: it waits
    // for AudioSystem::kMusicSettle, and the new level's request comes sooner.
    Run(kDt);
    audio->PushMusic(NewOwner("level"), "music_b");
    Run(1.0);
    EXPECT_EQ(count("music_b/music"), traced) << "not started again";
    // Once for the first push and once after the first level went; a third would mean the retry
    // let the map's music in.
    EXPECT_EQ(count("music_a/music"), 2) << "the map's came back once";
    // Off while a level plays: nothing plays, and the level's loop is still the one wanted.
    audio->SetMusicOn(false);
    Run(1.0);
    EXPECT_EQ(audio->mixer().music(), nullptr);
    EXPECT_EQ(audio->wantedMusic(), "music_b");
}

TEST_F(Audio, PauseHoldsSoundsWhereTheyAreAndResumeFinishesThem) {
    uint32_t v = AudioSystem::Play(*e, "tone");  // 0.5 s
    Run(0.25);
    const int64_t before = audio->nullDevice()->framesMixed();
    audio->SetPaused(true);
    // Four times the tone's length: if paused time counted, the voice would be over.
    Run(2.0);
    EXPECT_EQ(audio->nullDevice()->framesMixed(), before);
    EXPECT_TRUE(audio->IsPlaying(v));
    audio->SetPaused(false);
    // The tone has now played 0.25 + 0.2 = 0.45 s, and the next 0.1 s takes it past its 0.5 s end.
    Run(0.2);
    EXPECT_TRUE(audio->IsPlaying(v));
    EXPECT_GT(RecentPeak(0.1), 0.5f);
    Run(0.1);
    EXPECT_FALSE(audio->IsPlaying(v));
}

TEST_F(Audio, EveryButtonPlaysTheButtonSound) {
    audio->SetButtonSound("tone");
    SceneObject* o = e->CreateObject("Play");
    Button* b = o->AddComponent<Button>();
    Run(kDt);
    b->Click();
    // No frame is run after the click, so the voice must already be in the mixer when Click
    // returns.
    EXPECT_EQ(audio->mixer().ActiveVoices(Mixer::Channel::Effects), 1);
    EXPECT_EQ(TracedSounds(), std::vector<std::string>{"tone/effects"});
}

TEST_F(Audio, SceneCuesPlayOnStartOnPressAndOnCallAndLoopsStopWithTheirObject) {
    fs::create_directories(dir / "scenes");
    // Hum names no playOn and must start by itself; Knob and Later wait for a click and a call.
    std::ofstream(dir / "scenes/Cues.json") << R"({"objects": [
        {"name": "Level", "components": [{"type": "MusicCue", "music": "music_b"}]},
        {"name": "Hum", "components": [{"type": "SoundCue", "sound": "hum", "loop": true, "volume": 0.5}]},
        {"name": "Knob", "components": [{"type": "Button"}, {"type": "SoundCue", "sound": "tone", "playOn": "Click"}]},
        {"name": "Later", "components": [{"type": "SoundCue", "sound": "tone", "playOn": "Call"}]}]})";
    // Pushed first, so that the scene's music lies on top of it and has something to give way to.
    audio->PushMusic(NewOwner("map"), "music_a");
    auto load = e->LoadSceneAdditive("Cues");
    Run(kDt);
    ASSERT_FALSE(load->failed()) << load->error();
    Run(kDt);
    EXPECT_EQ(audio->mixer().music(), audio->Music("music_b"));
    SoundCue* hum = e->Find("Hum")->GetComponent<SoundCue>();
    EXPECT_TRUE(audio->IsPlaying(hum->voice()));
    EXPECT_EQ(audio->mixer().ActiveVoices(Mixer::Channel::Effects), 1) << "the others wait for their press and call";
    e->Find("Knob")->GetComponent<Button>()->Click();
    e->Find("Later")->GetComponent<SoundCue>()->Play();
    // Hum, Knob and Later; the music's voices are counted on their own channel.
    EXPECT_EQ(audio->mixer().ActiveVoices(Mixer::Channel::Effects), 3);
    e->Find("Hum")->SetActive(false);
    Run(0.3);
    EXPECT_FALSE(audio->IsPlaying(hum->voice()));
    e->UnloadScene("Cues");
    // The map's music returns after the settling time, not at once, hence the wait beyond
    // kMusicSettle.
    Run(AudioSystem::kMusicSettle + 0.1);
    EXPECT_EQ(audio->mixer().music(), audio->Music("music_a")) << "the map's music is back";

    // A trigger that is not one of the four is refused when the file loads, naming the field.
    SceneFileLoader loader(e->registry(), e->assets());
    nlohmann::json j;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string err;
    // Either step may refuse the file: BuildScene runs when ParseJson succeeds, and the test asks
    // that they do not both succeed.
    EXPECT_FALSE(loader.ParseJson(R"({"objects": [{"name": "A", "components": [{"type": "SoundCue", "sound": "tone", "playOn": "Tap"}]}]})",
                                  "x.json", j, err) &&
                 loader.BuildScene(j, "x.json", roots, err));
    EXPECT_NE(err.find("field \"playOn\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"Start\", \"Enable\", \"Click\" or \"Call\""), std::string::npos) << err;
    // Emptied so that the last message cannot satisfy the next checks.
    err.clear();
    EXPECT_FALSE(loader.ParseJson(R"({"objects": [{"name": "A", "components": [{"type": "SoundCue"}]}]})", "x.json", j, err) &&
                 loader.BuildScene(j, "x.json", roots, err));
    EXPECT_NE(err.find("field \"sound\": required field is missing"), std::string::npos) << err;
    err.clear();
    EXPECT_FALSE(loader.ParseJson(R"({"objects": [{"name": "A", "components": [{"type": "MusicCue", "music": "music_c"}]}]})", "x.json", j, err) &&
                 loader.BuildScene(j, "x.json", roots, err));
    EXPECT_NE(err.find("object \"A\""), std::string::npos) << err;
    EXPECT_NE(err.find("field \"music\""), std::string::npos) << err;
    EXPECT_NE(err.find("no sound \"music_c\" (sounds/music_c.json)"), std::string::npos) << err;
}

}  // namespace

// A windowed run's card opens on a thread of its own once what it waits for (the window's
// video) is done: the game that installs it is not held meanwhile.
TEST(AudioCard, OpensOnItsOwnThreadOnlyAfterWhatItWaitsFor) {
    // The final 0 keeps a driver that the environment already names.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound server needed
    EngineConfig cfg;
    cfg.headless = false;
    auto e = std::make_unique<Engine>(cfg);
    e->log().SetEcho(false);
    std::promise<void> video;
    std::shared_future<void> ready = video.get_future().share();
    enum { Waiting, Released, NeverReleased };
    std::atomic<int> gate{Waiting};
    // Not atomic: it is written on the card's thread and read here after that thread is joined.
    std::thread::id gateThread;
    // Were the wait on this thread, it would time out before Install returned.
    AudioSystem& a = AudioSystem::Install(*e, [&] {
        gateThread = std::this_thread::get_id();
        // The wait has a limit so that a failure ends the test instead of hanging it.
        gate = ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? Released : NeverReleased;
    });
    EXPECT_TRUE(a.nullDevice());  // the null device keeps time until the card is there
    // Has to come before the reset: the join waits for the card's thread, which is itself waiting
    // for this.
    video.set_value();
    e.reset();  // joins the card's thread
    EXPECT_EQ(gate, Released);
    EXPECT_NE(gateThread, std::this_thread::get_id());
}
