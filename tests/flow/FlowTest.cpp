/*
 * Plays the map, the level scenes and the adverts between them through a real engine in fixed
 * frames, and checks what is on show at given game times. The Flow fixture gives each test its own
 * folder of scenes, with one small level copied under six names, and a fresh engine. A test loads
 * the map, presses play through the game manager, lets FixtureController win or lose, and runs on
 * to the next moment of interest. FlowCycle adds the steps for entering and winning a level. The
 * interstitial counter is static and outlives an engine, so it is reset before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "adverts/AdvertManager.h"
#include "app/Registration.h"
#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "flow/LevelLoader.h"
#include "flow/MapMovement.h"
#include "flow/SceneControllerParent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/Interstitial.h"
#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Material.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The same step for each frame, so a check can be placed on the exact frame before or after an
// event.
constexpr float kDt = 1 / 60.f;

// A level controller that wins or loses when the test says so, as a level's would.
struct FixtureController : flow::SceneControllerParent {
    flow::EndPanelBounceIn* endPanel = nullptr;
    std::vector<std::string> heard;
    static void Describe(TypeBuilder<FixtureController>& t) {
        DescribeBase(t);
        // The panel is wired by the level's scene file; the routines below use it without a null
        // check.
        t.Field("endPanel", &FixtureController::endPanel).Required();
    }
    // The result panel stays for 4 s before it is sent off, and only then does the manager hear of
    // the win. WinAndReturn counts on those 4 s. `manager` is null when the level was opened
    // without the map.
    Routine Win() {
        endPanel->LevelComplete();
        co_await Wait(4.f);
        endPanel->LevelLoad();
        if (manager) manager->LevelCompleted();
    }
    bool OnSceneEvent(const std::string& name, const std::string&) override {
        // Noted before the name is looked at, so events that it does not handle are recorded too.
        heard.push_back(name);
        if (name == "Win") { StartRoutine(Win()); return true; }
        if (name == "Lose") { endPanel->LevelFailed(); return true; }
        return false;
    }
};

fs::path DataDir() { return fs::path(BT_TEST_DATA) / "flow"; }

class Flow : public testing::Test {
protected:
    // The process id and the test's name keep tests that run side by side out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("bt-flow-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Engine> e;
    // Listens to the engine's log, so it is declared after the engine and released before it.
    std::unique_ptr<LogCapture> logs;

    void SetUp() override {
        fs::create_directories(dir / "scenes");
        // Each level is the same fixture, so the tests differ only in which number the flow asks
        // for.
        for (int i = 1; i <= 6; ++i) fs::copy_file(DataDir() / "FixtureLevel.json", dir / "scenes" / ("Scene" + std::to_string(i) + ".json"));
        fs::copy_file(DataDir() / "FlowMap.json", dir / "scenes/Map.json");
        flow::GameManager::ResetInterstitialCounter();
        Start();
    }
    // Component types and systems are in place before a test loads its first scene. A test may
    // call this again by way of RestartAsDevRun, once the old engine is gone.
    void Start(bool devRun = false) {
        EngineConfig cfg;
        cfg.devRun = devRun;
        cfg.assetsDir = dir;
        cfg.extraSceneDirs = {DataDir()};
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        e->registry().Register<FixtureController>("FixtureController");
        app::AddSystems(*e);
    }
    void RestartAsDevRun() {
        logs.reset();
        e.reset();
        Start(true);
    }
    void TearDown() override {
        logs.reset();
        e.reset();
        fs::remove_all(dir);
    }
    // The load is requested, carried out by one frame, and then made active. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void LoadMap() {
        auto l = e->LoadSceneAdditive("Map");
        e->Frame(kDt);
        ASSERT_FALSE(l->failed()) << l->error();
        e->SetActiveScene(l->scene());
    }
    // Runs every frame whose game time is at most t: "at t" means after the frame of t.
    void RunUntil(double t) {
        while (e->time().time < t + 1e-6) e->Frame(kDt);
    }
    // The part before the first slash names a root object and the rest is a path below it:
    // "UI/PlayPanel/Name" finds "UI", then its child "PlayPanel/Name". Gives null when the root is
    // not there.
    SceneObject* Obj(const std::string& path) {
        auto slash = path.find('/');
        SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    // These three look the object up on each call and use it unchecked, so the map must be loaded.
    flow::GameManager* gm() { return e->Find("GameScripts")->GetComponent<flow::GameManager>(); }
    flow::MapMovement* map() { return e->Find("Map")->GetComponent<flow::MapMovement>(); }
    flow::LevelLoader* loader() { return e->Find("Loader")->GetComponent<flow::LevelLoader>(); }
    // Null while no level is open. Ask again after a retry, which replaces the level and its
    // controller.
    FixtureController* level() {
        SceneObject* s = e->Find("SceneScripts");
        return s ? s->GetComponent<FixtureController>() : nullptr;
    }
    float PanelY() { return Obj("UI/PlayPanel")->position().y; }
    // A finger press and release on an interface object, through input and pointer events.
    void Tap(SceneObject* o) {
        Vec2 c = o->GetComponent<RectTransform>()->ScreenRect().center();
        // Press and release get a frame each, so that the interface sees them as separate events.
        e->input().FingerDown(0, c);
        e->Frame(kDt);
        e->input().FingerUp(0, c);
        e->Frame(kDt);
    }
    // With no interstitial to be had, long tests can press play repeatedly without being held up.
    // The banner is still expected to show. The setting belongs to the running engine, so it has
    // to be made again after a restart.
    void NoFill() {
        DemoAdSettings s;
        s.fill = 0;
        e->system<DemoAdNetwork>()->SetSettings(s);
    }
};

}  // namespace

TEST_F(Flow, MapStartShowsTheFirstBadgeAt1_5sSettledAt2_5s) {
    LoadMap();
    float laidOut = map()->playPanelStart.y;
    // Stops after the frame at 1.483 s, the last one before the panel is due.
    RunUntil(1.5 - kDt);
    EXPECT_FALSE(Obj("UI/PlayPanel")->activeSelf());
    RunUntil(1.5);
    EXPECT_TRUE(Obj("UI/PlayPanel")->activeSelf());
    // The panel starts well above its place and drops into it during the next second.
    EXPECT_GT(PanelY(), laidOut + 100);
    RunUntil(2.5);
    EXPECT_NEAR(PanelY(), laidOut, 0.01);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Wilderness Survival");
    EXPECT_EQ(map()->lastBadge, 0);
    // 1 is the grey sign of a badge not yet won; it falls to 0 once the badge is earned.
    EXPECT_FLOAT_EQ(Obj("Posts/Post0/Sign")->GetComponent<SpriteRenderer>()->material().GetFloat("_GrayscaleAmount"), 1);
}

namespace {
// Helpers over the advert manager's held adverts.
bool BannerShown(adverts::AdvertManager* a) { return a->bannerView && a->bannerView->shown(); }
// False as well when the manager holds no interstitial.
bool InterstitialShowing(adverts::AdvertManager* a) { return a->interstitial && a->interstitial->showing(); }
}  // namespace

class FlowCycle : public Flow {
protected:
    adverts::AdvertManager* ads() { return e->Find("GameScripts")->GetComponent<adverts::AdvertManager>(); }
    // From the map at rest: press play and run until the level scene is up.
    void PlayAndEnterLevel(int n) {
        // The 3.5 s cover the wait after the press and the loading of the level. As the checks are
        // ASSERTs in a helper, a caller that loops must look at HasFatalFailure itself.
        gm()->PlayClicked();
        double t = e->time().time;
        RunUntil(t + 3.5);
        ASSERT_NE(e->FindScene("Scene" + std::to_string(n)), nullptr) << logs->Joined();
        ASSERT_NE(level(), nullptr);
    }
    // Wins the running level and runs until the next panel has settled.
    void WinAndReturn() {
        level()->SceneEvent("Win", "");
        // 4.0 s for the wait in Win, then 7.9 s for the way back to the map, whose panel settles
        // 7.8 s after the completion.
        RunUntil(e->time().time + 4.0 + 7.9);
    }
};

TEST_F(FlowCycle, ALevelStartWithoutAnAdvert) {
    LoadMap();
    RunUntil(3);
    ASSERT_TRUE(BannerShown(ads()));
    double t0 = e->time().time;
    gm()->PlayClicked();
    EXPECT_FALSE(Obj("UI/PlayPanel")->activeSelf());  // hidden at once
    RunUntil(t0 + 0.3 - kDt);
    EXPECT_EQ(loader()->lastLevel, -1);
    // The added millisecond absorbs rounding in the summed frame times and is far too short to let
    // in another frame.
    RunUntil(t0 + 0.3 + 1e-3);
    EXPECT_TRUE(Obj("UI/Transition")->activeSelf());  // the load has begun: the screen is being covered
    EXPECT_EQ(Obj("UI/LevelPanel/Number")->GetComponent<Text>()->text, "1");
    RunUntil(t0 + 0.6 - kDt);
    EXPECT_TRUE(BannerShown(ads()));
    RunUntil(t0 + 0.6 + 1e-3);
    EXPECT_FALSE(BannerShown(ads()));
    RunUntil(t0 + 3);
    EXPECT_EQ(e->activeScene(), e->FindScene("Scene1"));
    // The menu may be gone or merely switched off; either will do.
    EXPECT_FALSE(Obj("UI/Menu") && Obj("UI/Menu")->activeSelf());
    EXPECT_FALSE(Obj("Sun") && Obj("Sun")->activeSelf()) << "the level's own light goes off under the map's";
    // The first press only counts; the second one shows an advert and sets the counter back to 0.
    EXPECT_EQ(flow::GameManager::interstitialCounter(), 1);
}

TEST_F(FlowCycle, AWinClosesTheLevelAwardsTheBadgeAndTravelsOn) {
    NoFill();
    LoadMap();
    RunUntil(3);
    PlayAndEnterLevel(1);
    SceneObject* cam = Obj("MapCamera");
    Vec3 camAtPost0 = cam->position();
    double t0 = e->time().time;  // the time of the next frame
    // Called directly, without the fixture's Win, so the times below count from the completion
    // itself and not from 4 s earlier.
    gm()->LevelCompleted();
    RunUntil(t0 + 1 - kDt);
    EXPECT_NE(e->FindScene("Scene1"), nullptr);
    RunUntil(t0 + 1 + 1e-3);
    EXPECT_EQ(e->FindScene("Scene1"), nullptr);
    EXPECT_TRUE(BannerShown(ads()));
    RunUntil(t0 + 2.8 - kDt);
    EXPECT_FLOAT_EQ(Obj("Posts/Post0")->localScale().x, 1);
    // A few frames into the pop, so that the growth is large enough to measure.
    RunUntil(t0 + 2.8 + 3 * kDt);
    EXPECT_GT(Obj("Posts/Post0")->localScale().x, 1);  // the pop has begun
    EXPECT_EQ(Obj("Award/Sparkles"), nullptr) << "the sparkles moved onto the post";
    EXPECT_NE(Obj("Posts/Post0")->FindChild("Sparkles"), nullptr);
    RunUntil(t0 + 5.3 - kDt);
    // The camera waits at the old post until the award is over, and sets off at 5.3 s.
    EXPECT_NEAR(Vec3::Distance(cam->position(), camAtPost0), 0, 1e-3);
    RunUntil(t0 + 5.5);
    EXPECT_GT(Vec3::Distance(cam->position(), camAtPost0), 0.01);
    RunUntil(t0 + 7.8);
    EXPECT_NEAR(PanelY(), map()->playPanelStart.y, 0.01);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Outdoor Cooking");
    // At rest the camera stands at the post plus a fixed offset, now that of the second post.
    EXPECT_NEAR(Vec3::Distance(cam->position(), Obj("Posts/Post1")->position() + map()->cameraDelta), 0, 1e-3);
    EXPECT_FLOAT_EQ(Obj("Posts/Post0")->localScale().y, 1);
    PlayAndEnterLevel(2);
}

TEST_F(FlowCycle, ALossAndItsRetryReloadTheLevelWithoutTheGate) {
    LoadMap();
    RunUntil(3);
    PlayAndEnterLevel(1);
    FixtureController* first = level();
    first->SceneEvent("Lose", "");
    RunUntil(e->time().time + 3);
    SceneObject* retry = Obj("ResultCanvas/Panel/Retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->activeSelf());
    int counter = flow::GameManager::interstitialCounter();
    // Three retries are more than the two presses that bring up an advert, so a retry that was
    // counted would show.
    for (int i = 0; i < 3; ++i) {
        level()->endPanel->RetryLevelClicked();
        RunUntil(e->time().time + 3);
        ASSERT_NE(level(), nullptr);
        EXPECT_EQ(loader()->lastLevel, 1);
        level()->SceneEvent("Lose", "");
        RunUntil(e->time().time + 3);
    }
    EXPECT_NE(level(), first) << "a fresh copy of the level";
    EXPECT_EQ(flow::GameManager::interstitialCounter(), counter);
    EXPECT_FALSE(InterstitialShowing(ads()));
}

TEST_F(FlowCycle, TheInterstitialGateOverSeveralPresses) {
    LoadMap();
    RunUntil(3);
    PlayAndEnterLevel(1);  // the first press never shows one
    EXPECT_FALSE(InterstitialShowing(ads()));
    WinAndReturn();
    // An advert must be ready, or the press below would prove nothing about the gate.
    ASSERT_TRUE(ads()->IsInterstitialdAvailable());
    gm()->PlayClicked();
    RunUntil(e->time().time + 0.2);
    EXPECT_TRUE(InterstitialShowing(ads()));
    // Showing the advert resets the count, so the next one is again two presses away.
    EXPECT_EQ(flow::GameManager::interstitialCounter(), 0);
    RunUntil(e->time().time + 5);
    EXPECT_EQ(e->FindScene("Scene2"), nullptr) << "the level waits for the advert";
    SceneObject* close = e->Find("AdCloseButton");
    ASSERT_NE(close, nullptr);
    Tap(close);
    while (!logs->Contains("INTERSTITIAL DONE") && e->time().time < 60) e->Frame(kDt);
    ASSERT_TRUE(logs->Contains("INTERSTITIAL DONE"));
    EXPECT_FALSE(InterstitialShowing(ads()));
    // This is already the frame after the one that reported the close, which is why two steps are
    // taken off below to stop just before the load.
    double closed = e->time().time;
    auto* number = Obj("UI/LevelPanel/Number")->GetComponent<Text>();
    RunUntil(closed + 0.2 - 2 * kDt);
    EXPECT_EQ(number->text, "1") << "the load begins 0.2 s after the close";
    RunUntil(closed + 0.2);
    EXPECT_EQ(number->text, "2");
    RunUntil(e->time().time + 3);
    EXPECT_NE(e->FindScene("Scene2"), nullptr);
}

TEST_F(Flow, ALevelSceneOpenedByItself) {
    auto l = e->LoadSceneAdditive("Scene1");
    e->Frame(kDt);
    ASSERT_FALSE(l->failed()) << l->error();
    e->SetActiveScene(l->scene());
    RunUntil(0.5);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->manager, nullptr);
    // With no map present, the level keeps its own light on.
    EXPECT_TRUE(Obj("Sun")->activeSelf());
    level()->SceneEvent("Lose", "");
    RunUntil(3.5);
    level()->endPanel->RetryLevelClicked();  // does nothing without the map
    RunUntil(4.5);
    EXPECT_EQ(e->sceneCount(), 1u);
    level()->SceneEvent("Win", "");
    RunUntil(9.5);
    // The win comes at 4.5 s and the panel is sent off at 8.5 s, so by 9.5 s it has reached its
    // place out of view.
    EXPECT_NEAR(Obj("ResultCanvas/Panel")->position().y, 1900, 0.01);
    // One controller heard both events, so the retry in between did not reload the level.
    EXPECT_EQ(level()->heard, (std::vector<std::string>{"Lose", "Win"}));
}

TEST_F(Flow, TheResultPanelBouncesIn) {
    auto l = e->LoadSceneAdditive("Scene1");
    e->Frame(kDt);
    ASSERT_FALSE(l->failed()) << l->error();
    RunUntil(0.5);
    flow::EndPanelBounceIn* p = level()->endPanel;
    SceneObject* badge = p->goBadgePanel;
    // Three different scales show which one the panel settles on: all axes must end at 0.9, the y
    // value.
    badge->SetLocalScale({0.7f, 0.9f, 1.3f});
    double t0 = e->time().time;
    p->LevelFailed();
    RunUntil(t0 + 0.8 - kDt);
    EXPECT_FALSE(p->goPanel->activeSelf());
    RunUntil(t0 + 0.8 + 1e-3);
    EXPECT_TRUE(p->goPanel->activeSelf());
    RunUntil(t0 + 2.7);
    EXPECT_NEAR(Vec3::Distance(badge->position(), p->tBadgeLocation), 0, 0.01);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(badge->localScale()[axis], 0.9f, 1e-4);
    // The message part and the won/lost part finish their own tweens after the sequence.
    RunUntil(t0 + 3.5);
    EXPECT_NEAR(Vec3::Distance(p->goTextPanel->position(), p->tTextLocation), 0, 0.01);
    EXPECT_FLOAT_EQ(p->goWonLostPanel->localScale().y, 1);
    EXPECT_TRUE(p->goRetryButton->activeSelf());
    EXPECT_FALSE(Obj("ResultCanvas/Panel/Party")->activeSelf());
}

TEST_F(FlowCycle, AfterTheSixthBadgeTheFinaleAndPlayAgain) {
    NoFill();
    LoadMap();
    RunUntil(3);
    for (int n = 1; n <= 6; ++n) {
        PlayAndEnterLevel(n);
        WinAndReturn();
        // A failed ASSERT in the helpers does not stop this loop, and the next round would use a
        // level that is not there.
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(map()->finaleShown());
    EXPECT_TRUE(Obj("UI/Finale")->activeSelf());
    EXPECT_FALSE(Obj("UI/PlayPanel")->activeSelf());
    for (int i = 0; i < 6; ++i)
        EXPECT_LE(Obj("Posts/Post" + std::to_string(i) + "/Sign")->GetComponent<SpriteRenderer>()->material().GetFloat("_GrayscaleAmount"), 0.f);
    gm()->PlayAgainClicked();
    // Long enough for the first badge's panel to drop in again, as it does at the start of the
    // map.
    RunUntil(e->time().time + 2.6);
    EXPECT_FALSE(Obj("UI/Finale")->activeSelf());
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Wilderness Survival");
    EXPECT_FLOAT_EQ(Obj("Posts/Post3/Sign")->GetComponent<SpriteRenderer>()->material().GetFloat("_GrayscaleAmount"), 1);
    // The trail can really be played again from level 1, not just shown as new.
    PlayAndEnterLevel(1);
}

TEST_F(FlowCycle, ALevelThatCannotBeOpenedHandsBackToTheMap) {
    // Level 1 remains playable, so the failure is met in the middle of the trail, after a win.
    fs::remove(dir / "scenes/Scene2.json");
    NoFill();
    LoadMap();
    RunUntil(3);
    PlayAndEnterLevel(1);
    WinAndReturn();
    EXPECT_FALSE(Obj("UI/CannotOpen")->activeSelf());
    std::string err;
    // Opened only now, so the trace covers the failed attempt and not the level won before it.
    ASSERT_TRUE(e->trace().Open((dir / "trace.jsonl").string(), &err)) << err;
    gm()->PlayClicked();
    RunUntil(e->time().time + 4);
    EXPECT_TRUE(Obj("UI/CannotOpen")->activeSelf()) << "the player is told, not only the log";

    EXPECT_TRUE(logs->Contains("cannot load scene \"Scene2\""));
    EXPECT_EQ(e->FindScene("Scene2"), nullptr);
    EXPECT_FALSE(Obj("UI/LevelPanel") && Obj("UI/LevelPanel")->activeSelf());
    // The map returns to the badge it was offering, with the panel back in its place.
    EXPECT_TRUE(Obj("UI/PlayPanel")->activeSelf());
    EXPECT_NEAR(PanelY(), map()->playPanelStart.y, 0.01);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Outdoor Cooking");
    RunUntil(e->time().time + flow::MapMovement::kCannotOpenSeconds);
    EXPECT_FALSE(Obj("UI/CannotOpen")->activeSelf()) << "the card goes after a few seconds";
    // The map is still playable, and no completion can come from a level that never opened.
    gm()->LevelCompleted();
    EXPECT_TRUE(logs->Contains("LevelCompleted ignored: no level is being played"));
    EXPECT_TRUE(Obj("UI/PlayPanel")->activeSelf());
    gm()->PlayClicked();
    EXPECT_FALSE(Obj("UI/PlayPanel")->activeSelf());
    // The reason is in the trace too (written out when the engine goes).
    logs.reset();
    // Destroying the engine writes out the trace, so this must come before the file is read.
    // TearDown resets the same pointers again, which does nothing on null.
    e.reset();
    std::ifstream trace(dir / "trace.jsonl");
    std::string traced((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    EXPECT_NE(traced.find("\"kind\":\"level-not-opened\""), std::string::npos) << traced;
    // Quotes inside the message are escaped in the trace's JSON, so the search text holds
    // backslashes.
    EXPECT_NE(traced.find("cannot load scene \\\"Scene2\\\""), std::string::npos) << traced;
}

// A completion counts once: a second one, or one with no level open, is ignored and logged.
TEST_F(FlowCycle, ALevelIsCompletedOnce) {
    NoFill();
    LoadMap();
    RunUntil(3);
    gm()->LevelCompleted();  // on the map, before any level
    EXPECT_TRUE(logs->Contains("LevelCompleted ignored: no level is being played"));
    // Longer than the 5.3 s after which a real completion would send the camera on, so a wrongly
    // accepted one would show.
    RunUntil(e->time().time + 6);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Wilderness Survival");
    PlayAndEnterLevel(1);
    // The second call comes before any frame has run, while the level's scene is still open.
    gm()->LevelCompleted();
    gm()->LevelCompleted();
    RunUntil(e->time().time + 8);
    EXPECT_EQ(gm()->currentLevel(), 2) << "one badge for one win";
    // Badges count from 0 and levels from 1, so badge 1 belongs to level 2.
    EXPECT_EQ(map()->lastBadge, 1);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Outdoor Cooking");
}

TEST_F(FlowCycle, ADevelopmentRunReportsTheInterstitialDoneAtOnce) {
    RestartAsDevRun();
    LoadMap();
    RunUntil(3);
    PlayAndEnterLevel(1);
    WinAndReturn();
    ASSERT_TRUE(ads()->IsInterstitialdAvailable());
    double t0 = e->time().time;
    gm()->PlayClicked();
    // A development run reports the advert as finished without putting it on the screen, yet the
    // counter is reset as after a real one.
    RunUntil(t0 + 0.1);
    EXPECT_TRUE(logs->Contains("INTERSTITIAL DONE"));
    EXPECT_FALSE(InterstitialShowing(ads()));
    EXPECT_EQ(flow::GameManager::interstitialCounter(), 0);
    auto* number = Obj("UI/LevelPanel/Number")->GetComponent<Text>();
    RunUntil(t0 + 0.3 - 2 * kDt);
    EXPECT_EQ(number->text, "1");
    // The load begins 0.3 s after the press, the same as for a press that brings no advert.
    RunUntil(t0 + 0.3);
    EXPECT_EQ(number->text, "2");
}

TEST_F(FlowCycle, ADevelopmentRunCanStartTheTrailAtALevel) {
    LoadMap();
    gm()->JumpToLevel(3);  // ignored outside a development run
    RunUntil(3);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Wilderness Survival");
    // The development flag is read from the engine's configuration, so changing it takes a new
    // engine.
    RestartAsDevRun();
    NoFill();
    LoadMap();
    // Called before the first panel appears at 1.5 s, so that panel already offers level 3.
    gm()->JumpToLevel(3);
    RunUntil(3);
    EXPECT_EQ(Obj("UI/PlayPanel/Name")->GetComponent<Text>()->text, "Whitewater Rafting");
    // Post1 is the post of level 2: the levels that were skipped count as won and show their signs
    // in colour.
    EXPECT_FLOAT_EQ(Obj("Posts/Post1/Sign")->GetComponent<SpriteRenderer>()->material().GetFloat("_GrayscaleAmount"), 0);
    PlayAndEnterLevel(3);
}
