/*
 * Runs the advert manager inside a real engine against the demo ad network and checks when it asks
 * for adverts, when it reports them done and how it retries. Each test builds an AdvertStage,
 * which loads a small scene and finds the manager in it; most then step the engine's clock frame
 * by frame. Results are read from the requests the network recorded, the notifications the tests
 * subscribed to, the captured log and the advert objects in the scene. Expected times follow from
 * a fixed load latency and from retry waits that double.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adverts/AdvertManager.h"
#include "app/Registration.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/ads/Interstitial.h"
#include "platform/ads/RewardVideo.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/SceneFileLoader.h"

using adverts::AdvertManager;
using namespace platform;

namespace {

constexpr float kDt = 1 / 60.f;

// Equal minimum and maximum make the load time fixed, so a test knows which side of it a moment
// falls on: with Latency(1), nothing is loaded at 0.3 s and the advert is there at 1.5 s.
DemoAdSettings Latency(double seconds) {
    DemoAdSettings s;
    s.latencyMin = s.latencyMax = seconds;
    return s;
}

// Loads fail under these settings. They can also be swapped in halfway through a test, to let one
// advert load and its successors fail.
DemoAdSettings Offline() {
    DemoAdSettings s;
    s.off = true;
    return s;
}

// Sets a class-wide id for one test.
struct IdFor {
    std::string& slot;
    std::string old;
    // `old` is copied in the initialiser list, before the body overwrites the slot.
    IdFor(std::string& s, std::string value) : slot(s), old(s) { slot = std::move(value); }
    // Runs also when an ASSERT leaves the test early, so the changed id does not leak into the
    // next test of the process.
    ~IdFor() { slot = old; }
};

// The map scene's advert manager with the run's demo network, as the player builds them.
struct AdvertStage {
    std::unique_ptr<Engine> e;
    std::unique_ptr<LogCapture> log;
    DemoAdNetwork* net = nullptr;
    AdvertManager* adverts = nullptr;
    std::vector<double> doneAt;  // interstitial-done notifications
    std::vector<bool> rewardDone;

    // The order matters: the component types are registered before the scene that uses them is
    // loaded, and the network has its settings before the manager in that scene can ask it for
    // anything.
    explicit AdvertStage(DemoAdSettings settings = Latency(1), bool devRun = false) {
        EngineConfig cfg;
        cfg.extraSceneDirs = {BT_TEST_DATA};
        cfg.devRun = devRun;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        log = std::make_unique<LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        net = e->system<DemoAdNetwork>();
        net->SetSettings(settings);
        auto load = e->LoadSceneAdditive("AdvertStage");
        e->Frame(kDt);
        // An EXPECT, because gtest's ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(load->done() && !load->failed()) << load->error();
        e->SetActiveScene(load->scene());
        adverts = e->Find("GameScripts")->GetComponent<AdvertManager>();
    }
    // The capture goes before the engine whose log it was given. Resetting the engine here, and
    // not leaving it to member destruction, also keeps `doneAt` and `rewardDone` alive while it is
    // torn down, since the subscribers push into them.
    ~AdvertStage() {
        log.reset();
        e.reset();
    }
    double now() const { return e->time().time; }
    void Run(double seconds, float dt = kDt) { e->RunFor(seconds, dt); }
    // Tests the condition before the first frame, so one that already holds costs no time. `limit`
    // is in engine seconds, and the last call catches a condition met in the final frame.
    template <class F>
    bool RunUntil(F done, double limit) {
        double end = now() + limit;
        while (!done() && now() < end) e->Frame(kDt);
        return done();
    }
    // What the game manager does with the adverts when the map scene starts.
    void GameManagerSetUp() {
        adverts->SetScene(nullptr);
        adverts->OnInterstitialDoneEvent().Subscribe([this] { doneAt.push_back(e->time().Now()); });
        adverts->RequestBanner();
        adverts->RequestInterstitial();
        // Called while the banner is still loading: the view counts as shown at once, and its
        // AdBanner object is in the scene after the load.
        adverts->ShowBanner();
    }
    void ListenForRewards() {
        adverts->OnRewardVideoDoneEvent().Subscribe([this](bool all) { rewardDone.push_back(all); });
    }
    // Press and release fall in separate frames, so the engine sees both. False means that no
    // object has the name, which is why callers assert on the result.
    bool Tap(const std::string& name) {
        SceneObject* o = e->Find(name);
        if (!o) return false;
        Vec2 p{o->position().x, o->position().y};
        e->input().FingerDown(0, p);
        e->Frame(kDt);
        e->input().FingerUp(0, p);
        e->Frame(kDt);
        return true;
    }
    // A copy in the order the requests were made; a test that runs on must fetch it again to see
    // new ones.
    std::vector<AdRequestRecord> Requests(AdFormat f) const {
        std::vector<AdRequestRecord> out;
        for (auto& r : net->requests())
            if (r.format == f) out.push_back(r);
        return out;
    }
    // Counts lines equal to the whole text, so an expected 1 also rules out a second call.
    size_t Lines(const std::string& text) const {
        size_t n = 0;
        for (auto& l : log->lines()) n += l == text;
        return n;
    }
};

}  // namespace

TEST(AdvertManager, StartsTheNetworkAndTheGameManagersCallsPutTheBannerUp) {
    AdvertStage s;
    EXPECT_EQ(AdvertManager::AndroidBanner, "demo-banner-android") << "ids come from the scene data";
    EXPECT_EQ(AdvertManager::AndroidInterstitial, "demo-interstitial-android");
    EXPECT_EQ(AdvertManager::AndroidReward, "NA");
    EXPECT_TRUE(s.net->initializeCalled());
    EXPECT_TRUE(s.net->requests().empty()) << "starting asks for no advert";

    EXPECT_FALSE(s.adverts->IsInterstitialdAvailable()) << "nothing requested yet";
    EXPECT_EQ(s.Lines("ADVERTS: IsInterstitialdAvailable"), 1u);

    s.GameManagerSetUp();
    auto banners = s.Requests(AdFormat::Banner);
    auto interstitials = s.Requests(AdFormat::Interstitial);
    ASSERT_EQ(banners.size(), 1u);
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(banners[0].unit, "demo-banner-android");
    EXPECT_EQ(interstitials[0].unit, "demo-interstitial-android");
    ASSERT_TRUE(s.adverts->bannerView);
    EXPECT_TRUE(s.adverts->bannerView->shown());
    EXPECT_EQ(s.adverts->bannerView->size(), AdSize::FullWidth());
    EXPECT_EQ(s.adverts->bannerView->placement(), AdPlacement::Bottom);

    // The load takes 1 s; the rest leaves some frames for the object to appear.
    s.Run(1.2);
    EXPECT_NE(s.e->Find("AdBanner"), nullptr);
    EXPECT_TRUE(s.log->Contains("AD BANNER LOADED: {unit: \"demo-banner-android\""));
    EXPECT_TRUE(s.adverts->IsInterstitialdAvailable());

    // Hiding takes the object out of the scene but keeps the loaded view, which is why the show
    // that follows makes no request. DestroyBanner below gives up the view too.
    s.adverts->HideBannerView();
    s.Run(0.1);
    EXPECT_EQ(s.e->Find("AdBanner"), nullptr);
    s.adverts->ShowBanner();
    s.Run(0.1);
    EXPECT_NE(s.e->Find("AdBanner"), nullptr);
    EXPECT_EQ(s.Requests(AdFormat::Banner).size(), 1u) << "showing a held banner asks for no new one";

    s.adverts->DestroyBanner();
    EXPECT_FALSE(s.adverts->bannerView);
    s.Run(0.1);
    EXPECT_EQ(s.e->Find("AdBanner"), nullptr);
    s.adverts->ShowBanner();  // none held: a new one is asked for and shown
    EXPECT_EQ(s.Requests(AdFormat::Banner).size(), 2u);
    s.Run(1.2);
    EXPECT_NE(s.e->Find("AdBanner"), nullptr);

    // The adverts go with the manager's object, and nothing reaches it afterwards.
    s.adverts->RequestInterstitial();
    // The interstitial just asked for is still loading, and the 2 s that follow cover the moment
    // its 1 s load would end. `adverts` points into the destroyed object from here on and must not
    // be used.
    s.e->Destroy(s.e->Find("GameScripts"));
    s.Run(2);
    EXPECT_EQ(s.e->Find("AdBanner"), nullptr);
}

// After every ShowInterstitial the done notification comes exactly once, and a new
// interstitial is asked for right after it.
TEST(AdvertManager, ShowInterstitialIsDoneExactlyOnce) {
    // In the first three cases the done notification comes inside ShowInterstitial itself; in the
    // last it waits until the advert is closed.
    struct Case {
        const char* name;
        bool request;      // RequestInterstitial first
        double waitFirst;  // seconds before the show
        bool devRun;
        bool shown;  // the advert goes up and the player closes it
    } cases[] = {
        {"none held", false, 0, false, false},
        {"still loading", true, 0.3, false, false},
        {"loaded, development run", true, 1.5, true, false},
        {"loaded", true, 1.5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvertStage s(Latency(1), c.devRun);
        size_t requestsAtDone = 0;
        // Takes the request count at the moment of the notification, which is what shows that done
        // comes before the next request and not after it.
        s.adverts->OnInterstitialDoneEvent().Subscribe(
            [&] { requestsAtDone = s.Requests(AdFormat::Interstitial).size(); });
        s.adverts->OnInterstitialDoneEvent().Subscribe([&] { s.doneAt.push_back(s.e->time().Now()); });
        if (c.request) s.adverts->RequestInterstitial();
        s.Run(c.waitFirst);
        // With a latency of 1 s, the waits of 0 and 0.3 s end before a load could and the wait of
        // 1.5 s after it.
        EXPECT_EQ(s.adverts->IsInterstitialdAvailable(), c.waitFirst > 1);
        const size_t before = s.Requests(AdFormat::Interstitial).size();
        // A weak pointer does not keep the advert alive, so it expires once the manager lets go.
        // When nothing was requested it is empty from the start, hence the condition on the check
        // below.
        std::weak_ptr<Interstitial> held = s.adverts->interstitial;

        s.adverts->ShowInterstitial();
        EXPECT_EQ(s.Lines("ADVERTS: ShowInterstitial"), 1u);
        if (!c.shown) {
            // No frame has run since the show. For "still loading" the numbers are: one request
            // before, one at the time of done, two now.
            ASSERT_EQ(s.doneAt.size(), 1u) << "done before the call returns";
            EXPECT_EQ(requestsAtDone, before) << "done comes before the next request";
            EXPECT_EQ(s.Requests(AdFormat::Interstitial).size(), before + 1);
            if (c.request) {
                EXPECT_TRUE(held.expired()) << "the old interstitial is given up";
            }
            s.Run(0.2);
            EXPECT_EQ(s.e->Find("AdFullScreen"), nullptr);
        } else {
            EXPECT_TRUE(s.doneAt.empty());
            s.Run(0.2);
            EXPECT_NE(s.e->Find("AdFullScreen"), nullptr);
            EXPECT_TRUE(s.doneAt.empty()) << "the advert is still up";
            // The close button is not there from the start, so the test waits for it, at most 3 s.
            ASSERT_TRUE(s.RunUntil([&] { return s.e->Find("AdCloseButton") != nullptr; }, 3));
            double tappedAt = s.now();
            ASSERT_TRUE(s.Tap("AdCloseButton"));
            s.Run(0.2);
            ASSERT_EQ(s.doneAt.size(), 1u);
            EXPECT_GT(s.doneAt[0], tappedAt);
            EXPECT_EQ(requestsAtDone, before);
            EXPECT_EQ(s.Requests(AdFormat::Interstitial).size(), before + 1);
        }
        // Long enough for the new request's 1 s load, and for a stray second notification to show
        // itself.
        s.Run(10);
        EXPECT_EQ(s.doneAt.size(), 1u) << "exactly once";
        EXPECT_TRUE(s.adverts->IsInterstitialdAvailable()) << "the next one is ready for the next gate";
    }
}

// An interstitial replaced while it is on screen is done at that moment, and only then: the
// replacement's failed loads and later replacements raise nothing more.
TEST(AdvertManager, ReplacingAShownInterstitialIsDoneOnce) {
    AdvertStage s;
    s.GameManagerSetUp();
    s.Run(1.5);
    ASSERT_TRUE(s.adverts->IsInterstitialdAvailable());
    s.adverts->ShowInterstitial();
    s.Run(0.2);
    ASSERT_NE(s.e->Find("AdFullScreen"), nullptr);
    ASSERT_TRUE(s.doneAt.empty());

    // The advert on screen has already loaded, so the change touches just the requests that
    // follow.
    s.net->SetSettings(Offline());  // the replacement and its retries all fail
    s.adverts->RequestInterstitial();
    // No frame has run since the request: the notification is raised inside RequestInterstitial.
    EXPECT_EQ(s.doneAt.size(), 1u) << "done as the shown advert is taken away";
    s.Run(0.2);
    EXPECT_EQ(s.e->Find("AdFullScreen"), nullptr);
    s.Run(8);
    s.adverts->RequestInterstitial();
    s.Run(1);
    EXPECT_EQ(s.doneAt.size(), 1u) << "failed loads and replacements after it raise nothing";
    // The first request, its replacement and the retries some 1, 3 and 7 s later make five, and
    // the last RequestInterstitial a sixth, so the bound does not hang on exact timing.
    EXPECT_GE(s.Requests(AdFormat::Interstitial).size(), 4u) << "the failed loads were retried";

    // A show after that is done once again, at once, since nothing is loaded.
    s.adverts->ShowInterstitial();
    EXPECT_EQ(s.doneAt.size(), 2u);
}

TEST(AdvertManager, DoneSubscribersRunInOrderAndMayLeave) {
    AdvertStage s;
    std::string calls;
    auto a = s.adverts->OnInterstitialDoneEvent().Subscribe([&] { calls += "a"; });
    auto b = s.adverts->OnInterstitialDoneEvent().Subscribe([&] { calls += "b"; });
    s.adverts->OnInterstitialDoneEvent().Subscribe([&] { calls += "c"; });
    s.adverts->ShowInterstitial();
    s.adverts->OnInterstitialDoneEvent().Unsubscribe(b);
    s.adverts->ShowInterstitial();
    s.adverts->OnInterstitialDoneEvent().Unsubscribe(a);
    s.adverts->ShowInterstitial();
    // Nothing is loaded, so each show notifies before it returns: "abc" with all three, "ac" once
    // b has left, "c" once a has left too.
    EXPECT_EQ(calls, "abcacc");
}

// Against a network that fails every load, each kind of advert is asked for again after
// 1, 2, 4 ... seconds, never more than a minute apart, and without end.
TEST(AdvertManager, FailedLoadsAreRetriedAfterADoublingWait) {
    AdvertStage s(Offline());
    s.GameManagerSetUp();
    s.adverts->SetupRewardBasedVideo();
    // A coarse step: 430 s take 8,600 frames instead of 25,800.
    const float dt = 0.05f;
    s.Run(430, dt);
    // After 32 the doubling would give 64, which the cap turns into 60. The waits add up to 423 s,
    // so the run of 430 s ends after the thirteenth request and well before a fourteenth at about
    // 483 s.
    const std::vector<double> waits = {1, 2, 4, 8, 16, 32, 60, 60, 60, 60, 60, 60};
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardVideo}) {
        SCOPED_TRACE(AdFormatName(f));
        auto r = s.Requests(f);
        ASSERT_EQ(r.size(), waits.size() + 1);
        for (size_t i = 0; i < waits.size(); ++i) {
            double gap = r[i + 1].time - r[i].time;
            // The failure comes a frame or two after the request; the wait starts there.
            EXPECT_GE(gap, waits[i] - 1e-6) << "retry " << i + 1;
            // Three frames of 0.05 s allow for the failure's delay and for the retry starting on a
            // frame boundary.
            EXPECT_LE(gap, waits[i] + 3 * dt) << "retry " << i + 1;
        }
    }
    // One line for each of the thirteen requests, first try included.
    EXPECT_EQ(s.Lines("AD BANNER FAILED: Network error"), waits.size() + 1);
    EXPECT_EQ(s.Lines("AD INTERSTITIAL FAILED: Network error"), waits.size() + 1);
}

TEST(AdvertManager, ASuccessfulLoadStartsTheWaitAgainFromOneSecond) {
    // The id is "NA" otherwise, and that unit does not load; this test needs a reward video that
    // can.
    IdFor reward(AdvertManager::AndroidReward, "demo-reward-android");
    struct Case {
        AdFormat format;
        void (AdvertManager::*request)();
    } cases[] = {
        {AdFormat::Banner, &AdvertManager::RequestBanner},
        {AdFormat::Interstitial, &AdvertManager::RequestInterstitial},
        {AdFormat::RewardVideo, &AdvertManager::SetupRewardBasedVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdFormatName(c.format));
        AdvertStage s(Offline());
        (s.adverts->*c.request)();
        s.Run(7.5);  // failed at 0, 1, 3 and 7: the next try is due at 15
        ASSERT_EQ(s.Requests(c.format).size(), 4u);
        // Changed at 7.5 s, while the manager waits, so the try at 15 s is the first to succeed,
        // half a second later.
        s.net->SetSettings(Latency(0.5));
        s.Run(9);
        ASSERT_EQ(s.Requests(c.format).size(), 5u);
        EXPECT_NEAR(s.Requests(c.format).back().time, 15, 0.1);

        s.net->SetSettings(Offline());
        // A reward video is set up once and asked for again through its own request method; the
        // other two formats use the same method both times.
        if (c.format == AdFormat::RewardVideo) s.adverts->RequestRewardBasedVideo();
        else (s.adverts->*c.request)();
        double failedAt = s.now();
        s.Run(1.2);
        auto r = s.Requests(c.format);
        // Five requests so far, the one just made and its retry after 1 s. Had the doubling gone
        // on, the wait would be 16 s and the count 6.
        ASSERT_EQ(r.size(), 7u) << "the wait after a success is 1 s again";
        EXPECT_NEAR(r.back().time - failedAt, 1, 0.1);
    }
}

// A retry that is waiting gives way to a request made meanwhile: no double requests.
TEST(AdvertManager, ARequestMadeDuringTheWaitReplacesTheRetry) {
    AdvertStage s(Offline());
    s.adverts->RequestInterstitial();
    s.Run(0.5);  // failed; the retry is due at 1
    s.adverts->ShowInterstitial();  // nothing to show: done, and asked for again at once
    // Runs to 1.4 s, past the moment the first retry was due. Had it stayed, there would be a
    // third request.
    s.Run(0.9);
    auto r = s.Requests(AdFormat::Interstitial);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[1].time, 0.5, 0.05);
    // A new request does not reset the doubling: this is the second failure in a row, so its retry
    // comes at about 2.5 s. The wait after that is 4 s, which keeps the count at 3 when the run
    // ends at 3.9 s.
    s.Run(2.5);  // that one failed too: its wait is 2 s
    r = s.Requests(AdFormat::Interstitial);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[2].time - r[1].time, 2, 0.1);
}

TEST(AdvertManager, EveryRequestIsDirectedAtChildren) {
    DemoAdSettings patchy;
    patchy.fill = 0.5;
    AdvertStage s(patchy, /*devRun=*/true);
    s.GameManagerSetUp();
    s.adverts->SetupRewardBasedVideo();
    for (int i = 0; i < 6; ++i) {
        s.Run(5);
        s.adverts->ShowInterstitial();  // a development run: done at once, asked for again
        s.adverts->RequestBanner();
    }
    s.Run(5);
    // Lower bounds, since retries come on top. The loop alone asks for six banners and six
    // interstitials.
    ASSERT_GE(s.Requests(AdFormat::Banner).size(), 6u);
    ASSERT_GE(s.Requests(AdFormat::Interstitial).size(), 6u);
    ASSERT_GE(s.Requests(AdFormat::RewardVideo).size(), 3u);
    for (auto& r : s.net->requests()) {
        SCOPED_TRACE(std::string(AdFormatName(r.format)) + " at " + std::to_string(r.time));
        EXPECT_TRUE(r.childDirected);
        // No IdFor is used here, so the reward unit keeps its default and is still requested under
        // it.
        if (r.format == AdFormat::RewardVideo) {
            EXPECT_EQ(r.unit, "NA");
        }
    }
}

// The reward notification carries whether the rewarded event came during the video shown.
TEST(AdvertManager, RewardVideoDoneTellsWhetherItWasWatchedToTheEnd) {
    IdFor reward(AdvertManager::AndroidReward, "demo-reward-android");
    struct Case {
        const char* name;
        // The reward comes somewhere between 2.2 and 5.5 s into the video, so those times stand
        // for leaving early and for watching it through. The close button must already be there at
        // 2.2 s.
        std::vector<double> closeAfter;  // one video each: seconds before the close
        std::vector<bool> done;
    } cases[] = {
        {"closed early", {2.2}, {false}},
        {"watched to the end", {5.5}, {true}},
        {"watched, then closed early", {5.5, 2.2}, {true, false}},
        {"closed early, then watched", {2.2, 6}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvertStage s(Latency(0.5));
        s.ListenForRewards();
        EXPECT_FALSE(s.adverts->IsRewardAvailable()) << "not set up";
        s.adverts->SetupRewardBasedVideo();
        for (double close : c.closeAfter) {
            // On the second round this waits for a video the test did not ask for: the manager
            // requests the next one itself.
            ASSERT_TRUE(s.RunUntil([&] { return s.adverts->rewardBasedVideo->IsLoaded(); }, 3));
            s.adverts->ShowReward();
            // Starting a video clears the flag. Without that, "watched, then closed early" would
            // report the first video's reward for the second as well.
            EXPECT_FALSE(s.adverts->earnedReward);
            s.Run(close);
            ASSERT_TRUE(s.Tap("AdCloseButton"));
            s.Run(0.2);
        }
        // Comparing whole vectors checks the order and also that each video notified once.
        EXPECT_EQ(s.rewardDone, c.done);
        EXPECT_EQ(s.Lines("ADVERTS: ShowReward"), c.closeAfter.size());
    }
}

TEST(AdvertManager, ShowRewardWithoutAVideoDoesNothing) {
    AdvertStage s(Latency(0.5));
    s.ListenForRewards();
    s.adverts->ShowReward();  // not set up
    s.adverts->SetupRewardBasedVideo();
    s.Run(0.2);
    s.adverts->ShowReward();  // still loading
    s.Run(3);                 // "NA" never loads
    s.adverts->ShowReward();
    s.Run(3);
    EXPECT_TRUE(s.rewardDone.empty());
    EXPECT_EQ(s.e->Find("AdFullScreen"), nullptr);
    EXPECT_EQ(s.Lines("ADVERTS: ShowReward"), 3u);
    // The test does not call IsRewardAvailable itself; the lines come from ShowReward, which asks
    // it each time.
    EXPECT_EQ(s.Lines("ADVERTS: IsRewardAvailable"), 3u);
    // The run of 6.2 s has room for the first request and the retries after 1 and 2 s, even if
    // every load takes its 0.5 s to fail.
    EXPECT_GE(s.Requests(AdFormat::RewardVideo).size(), 3u) << "failed loads are tried again";
}

TEST(AdvertManager, SceneDataMustNameTheAdUnits) {
    // Needed here for its registry, which knows the component types, and for its assets; the
    // document below is built apart from the stage's scene.
    AdvertStage s;
    SceneFileLoader loader(s.e->registry(), s.e->assets());
    nlohmann::json doc;
    std::string err;
    // The JSON is well formed and parses. It leaves out AndroidBanner, which is noticed when the
    // scene is built.
    ASSERT_TRUE(loader.ParseJson(R"({"objects": [{"name": "GameScripts", "components": [
        {"type": "AdvertManager", "AndroidInterstitial": "demo-interstitial-android"}]}]})",
                                 "Map.json", doc, err))
        << err;
    std::vector<std::unique_ptr<SceneObject>> roots;
    EXPECT_FALSE(loader.BuildScene(doc, "Map.json", roots, err));
    // The message has to lead to the spot in the data: file, object, component and the field that
    // is absent.
    for (const char* part : {"Map.json", "GameScripts", "AdvertManager", "AndroidBanner"})
        EXPECT_NE(err.find(part), std::string::npos) << part << " in: " << err;
}
