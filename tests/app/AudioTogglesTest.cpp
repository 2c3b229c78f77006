// The map's sound and music buttons in assets/templates/MapAudioToggles.json: their place and
// size on three screens, what a press stores and silences, and the choice kept for the next start.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "flow/GlobalStateManager.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPicture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1 / 60.f;
// The path climbs two folders from the test data, so the tests load the game's own scenes and
// templates and not fixtures.
const fs::path kAssets = fs::path(BT_TEST_DATA) / ".." / ".." / "assets";

// Each test calls StartMap itself, because the stored choice has to be set before the map loads.
// The engine belongs to the fixture, but GlobalStateManager is a singleton that outlives it.
class AudioToggles : public testing::Test {
protected:
    std::unique_ptr<Engine> e;
    // Built on the engine's log, so it has to go before the engine does.
    std::unique_ptr<LogCapture> logs;

    // The state's two switches as the store had them when the map starts.
    void StartMap(int width, int height, bool sound, bool music) {
        EngineConfig cfg;
        cfg.assetsDir = kAssets;
        cfg.width = width;
        cfg.height = height;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        // The switches are set before the scene is loaded, so the map's first frame already sees
        // the choice; set later, they could not show what a start with sound off does.
        flow::GlobalStateManager& state = flow::GlobalStateManager::Instance();
        state.playSound = sound;
        state.playMusic = music;
        auto load = e->LoadSceneAdditive("Map");
        e->Frame(kDt);
        ASSERT_FALSE(load->failed()) << load->error();
        e->SetActiveScene(load->scene());
        e->RunFor(2.6, kDt);  // the play panel has settled
    }
    void TearDown() override {
        // The singleton is shared by every test in the process, so both switches go back to on and
        // a test that turned them off leaves nothing behind.
        flow::GlobalStateManager::Instance().playSound = true;
        flow::GlobalStateManager::Instance().playMusic = true;
        logs.reset();
        e.reset();
    }
    AudioSystem& audio() { return *e->system<AudioSystem>(); }
    SceneObject* Obj(const std::string& name) { return e->Find(name); }
    UiRect ScreenRect(const std::string& name) { return Obj(name)->GetComponent<RectTransform>()->ScreenRect(); }
    const UiPicture* Shown(const std::string& name) { return Obj(name)->GetComponent<Image>()->picture; }
};

// Strict comparisons mean that rectangles sharing only an edge do not overlap: with x from 0 to 10
// and from 10 to 20, the test 10 < 10 fails and the answer is false.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(AudioToggles, ButtonsAreBigEnoughToTapAndClearOfEverythingOnEveryScreen) {
    for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        StartMap(w, h, true, true);
        const float banner = static_cast<float>(e->system<DemoAdNetwork>()->BannerHeight());
        const UiRect sound = ScreenRect("SoundButton"), music = ScreenRect("MusicButton");
        for (const UiRect& r : {sound, music}) {
            EXPECT_GE(r.size().x, 48.f);
            EXPECT_GE(r.size().y, 48.f);
            EXPECT_GE(r.min.x, 0.f);
            EXPECT_LE(r.max.x, static_cast<float>(w));
            // Screen y grows upwards and the banner lies along the bottom, so the button's lower
            // edge must be higher than the banner is tall.
            EXPECT_GT(r.min.y, banner) << "above the banner";
            EXPECT_FALSE(Overlap(r, ScreenRect("PlayPanel")));
            EXPECT_FALSE(Overlap(r, ScreenRect("Title")));
        }
        EXPECT_FALSE(Overlap(sound, music));
        // Called by hand so that the next screen starts with no engine or log capture left. The
        // framework calls it once more after the last pass, when resetting the empty pointers does
        // nothing.
        TearDown();
    }
}

TEST_F(AudioToggles, APressStoresTheChoiceAtOnceAndSilencesWhatPlays) {
    StartMap(1280, 720, true, true);
    flow::GlobalStateManager& state = flow::GlobalStateManager::Instance();
    EXPECT_TRUE(audio().soundOn());
    EXPECT_EQ(audio().mixer().music(), audio().Music("music_map"));
    // The pictures for "on" are remembered by address: a press must show another one, and the
    // second press must bring back this very picture.
    const UiPicture* soundOn = Shown("SoundButton");
    const UiPicture* musicOn = Shown("MusicButton");

    // Something has to be playing before the press, or the later check that it stopped would prove
    // nothing.
    uint32_t v = AudioSystem::Play(*e, "travel");
    ASSERT_TRUE(audio().IsPlaying(v));
    Obj("SoundButton")->GetComponent<Button>()->Click();
    EXPECT_FALSE(state.playSound);
    // The fallback of -1 tells a stored 0 from a key that was never written. No frame runs between
    // the press and this check, so the value must be stored within the click.
    EXPECT_EQ(e->settings().GetInt("playSound", -1), 0);
    EXPECT_FALSE(audio().soundOn());
    EXPECT_NE(Shown("SoundButton"), soundOn);
    e->RunFor(0.1, kDt);
    EXPECT_FALSE(audio().IsPlaying(v)) << "what played stops";

    Obj("MusicButton")->GetComponent<Button>()->Click();
    EXPECT_FALSE(state.playMusic);
    EXPECT_EQ(e->settings().GetInt("playMusic", -1), 0);
    EXPECT_NE(Shown("MusicButton"), musicOn);
    // Music fades out, so the mixer is asked only after the whole fade and a tenth of a second
    // more.
    e->RunFor(AudioSystem::kMusicFade + 0.1, kDt);
    EXPECT_EQ(audio().mixer().music(), nullptr);

    // And back: the pictures and the sound return.
    Obj("SoundButton")->GetComponent<Button>()->Click();
    Obj("MusicButton")->GetComponent<Button>()->Click();
    EXPECT_EQ(e->settings().GetInt("playSound", -1), 1);
    EXPECT_EQ(e->settings().GetInt("playMusic", -1), 1);
    EXPECT_EQ(Shown("SoundButton"), soundOn);
    EXPECT_EQ(Shown("MusicButton"), musicOn);
    EXPECT_EQ(audio().mixer().music(), audio().Music("music_map"));
}

TEST_F(AudioToggles, TheButtonsLeaveTheScreenWhileALevelPlays) {
    StartMap(1280, 720, true, true);
    Scene* map = e->activeScene();
    Scene* level = e->CreateScene("Scene9");
    // The map stays loaded here; only the active scene changes, and that alone must take the
    // buttons away.
    e->SetActiveScene(level);
    e->Frame(kDt);
    EXPECT_FALSE(Obj("SoundButton"));
    EXPECT_FALSE(Obj("MusicButton"));
    e->UnloadScene(level);
    e->SetActiveScene(map);
    e->Frame(kDt);
    ASSERT_TRUE(Obj("SoundButton"));
    EXPECT_TRUE(Obj("MusicButton"));
}

// StartMap has already run more than two seconds, past the panel's drop, so silence here covers
// the whole opening of the map.
TEST_F(AudioToggles, TheStoredChoiceHoldsFromTheStart) {
    StartMap(1280, 720, false, false);
    EXPECT_FALSE(audio().soundOn());
    EXPECT_FALSE(audio().musicOn());
    EXPECT_EQ(audio().mixer().music(), nullptr) << "not even a moment of music";
    EXPECT_EQ(audio().mixer().ActiveVoices(), 0) << "nor the panel's drop";
}

// Runs the player headless and answers the names of the sounds its trace shows.
std::vector<std::string> PlayerSounds(const std::string& args) {
    // The process id keeps test processes running side by side from sharing a trace file.
    fs::path trace = fs::temp_directory_path() / ("bt-toggles-trace-" + std::to_string(::getpid()) + ".jsonl");
    // Error output is folded into the pipe, so a failed run shows its messages in the assertion.
    std::string cmd = std::string(BT_BINARY) + " --headless " + args + " --trace " + trace.string() + " 2>&1";
    std::string output;
    // The pipe is read to its end before pclose, otherwise a player with much to say could block
    // on a full pipe.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        EXPECT_EQ(pclose(p), 0) << output;
    }
    std::vector<std::string> names;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a broken line into a discarded value, which is not an
        // object and is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == "sound") names.push_back(j.value("name", ""));
    }
    fs::remove(trace);
    return names;
}

TEST(AudioTogglesAcrossRuns, SwitchedOffStaysOffAtTheNextStart) {
    fs::path dir = fs::temp_directory_path() / ("bt-toggles-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the player opens it.
    std::ofstream(dir / "off.txt") << "at 3 tap SoundButton\nat 3.5 tap MusicButton\nat 4 quit\n";
    // Both runs get the same settings path; it is all that carries the choice from one process to
    // the next.
    const std::string settings = " --settings " + (dir / "settings").string();
    std::vector<std::string> first = PlayerSounds("--script " + (dir / "off.txt").string() + settings);
    EXPECT_EQ(first, (std::vector<std::string>{"music_map", "panel"})) << "the presses themselves are silent once off";
    std::vector<std::string> second = PlayerSounds("--seconds 4" + settings);
    EXPECT_TRUE(second.empty()) << second.size() << " sounds, the first " << (second.empty() ? "" : second[0]);
    // Without a stored choice both are on.
    std::vector<std::string> fresh = PlayerSounds("--seconds 4 --settings " + (dir / "fresh").string());
    // This settings path was not used by the runs above, so the expected sounds come from the
    // defaults.
    EXPECT_EQ(fresh, (std::vector<std::string>{"music_map", "panel"}));
    fs::remove_all(dir);
}

}  // namespace
