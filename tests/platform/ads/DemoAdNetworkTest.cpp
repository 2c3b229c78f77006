/*
 * Drives a simulated advert network inside a real engine and checks what a game would hear from
 * it: which event, with what detail, at what time and on which frame. A test builds a Stage, hooks
 * Listen to an advert, calls Load or Show, then moves engine time on by hand with Run, RunUntil or
 * Tap and reads the collected Heard records. Nothing waits on the wall clock, so the latencies
 * given in the settings decide when answers fall due. Listening has to come before loading. The
 * last test needs no engine: it checks how the settings text is parsed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/BannerView.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/ads/Interstitial.h"
#include "platform/ads/RewardVideo.h"
#include "platform/core/Engine.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

// The frame step of every run here. An answer that falls due between two frames is heard on the
// next one, so the time checks allow one or two of these steps.
constexpr float kDt = 1 / 60.f;

// What one advert told the game, and when.
struct Heard {
    std::string event;
    std::string detail;  // failure message or reward
    double time;
    // Kept beside the time because a zero latency leaves the clock too little to go by, while a
    // later frame is still a higher count.
    long frame;
};

// Owns the engine for one test. The network itself belongs to the engine, which took it over in
// AddSystem, so net is a borrowed pointer that is good only while e lives.
struct Stage {
    std::unique_ptr<Engine> e;
    DemoAdNetwork* net = nullptr;

    explicit Stage(DemoAdSettings s = {}, uint64_t seed = 7, int width = 1280, int height = 720) {
        // The seed goes into the engine's configuration rather than the network's settings, and
        // the width and height decide the screen that the banner is measured against.
        EngineConfig cfg;
        cfg.seed = seed;
        cfg.width = width;
        cfg.height = height;
        e = std::make_unique<Engine>(cfg);
        e->CreateScene("Game");
        e->AddSystem(std::make_unique<InterfaceSystem>(*e));
        net = e->AddSystem(std::make_unique<DemoAdNetwork>(*e, s));
    }
    double now() const { return e->time().time; }
    void Run(double seconds) { e->RunFor(seconds, kDt); }
    // Runs until the condition holds or the time is up; answers whether it held.
    template <class F>
    bool RunUntil(F done, double limit) {
        // The limit is counted in engine seconds from now. The condition is tested before the
        // first frame, so one that already holds returns without moving time at all.
        double end = now() + limit;
        while (!done() && now() < end) e->Frame(kDt);
        // Asked once more after the loop, so a condition met by the very last frame still counts
        // as met.
        return done();
    }
    // The handlers keep this stage by pointer and the list by reference, so both must stay in
    // place for as long as the advert can still send events. One list may serve many adverts, in
    // which case the records lie in the order they were heard.
    void Listen(Advert& a, std::vector<Heard>& out) {
        auto note = [this, &out](std::string ev, std::string detail = {}) {
            out.push_back({std::move(ev), std::move(detail), e->time().Now(), e->time().frameCount});
        };
        a.loaded.Subscribe([note](Advert&, const AdNotice&) { note("loaded"); });
        a.loadFailed.Subscribe([note](Advert&, const AdFailure& f) { note("loadFailed", f.message); });
        a.opened.Subscribe([note](Advert&, const AdNotice&) { note("opened"); });
        a.closed.Subscribe([note](Advert&, const AdNotice&) { note("closed"); });
        // Only a reward video has the started and rewarded events, so the cast adds them for that
        // format and leaves a banner or an interstitial with the four common ones.
        if (auto* r = dynamic_cast<RewardVideo*>(&a)) {
            r->started.Subscribe([note](Advert&, const AdNotice&) { note("started"); });
            // A reward is flattened to text, its type and its amount cut to a whole number, so an
            // amount of 1 of type "star" is compared as "star 1".
            r->rewarded.Subscribe([note](Advert&, const AdReward& w) { note("rewarded", w.type + " " + std::to_string(int(w.amount))); });
        }
    }
    // A finger tap on an object's centre, as a player (or a script's "tap NAME") would.
    bool Tap(const std::string& name) {
        SceneObject* o = e->Find(name);
        // No frame has run at this point, so a failed tap leaves the engine's time untouched.
        if (!o) return false;
        Vec2 p{o->position().x, o->position().y};
        e->input().FingerDown(0, p);
        // The press and the release each get a frame of their own, so the engine sees the finger
        // down before it sees it lifted. A successful tap therefore moves time on by two frames.
        e->Frame(kDt);
        e->input().FingerUp(0, p);
        e->Frame(kDt);
        return true;
    }
};

// Drops times and details so that a test can compare the whole order of events in one check, which
// also catches an event too many.
std::vector<std::string> Names(const std::vector<Heard>& h) {
    std::vector<std::string> n;
    for (auto& x : h) n.push_back(x.event);
    return n;
}

// Equal bounds make the latency exact: Latency(1, 1) answers one second after the call. The other
// settings keep their defaults.
DemoAdSettings Latency(double lo, double hi) {
    DemoAdSettings s;
    s.latencyMin = lo;
    s.latencyMax = hi;
    return s;
}

}  // namespace

// How a load answers, for every format: after which latency, and with what failure.
TEST(DemoAdNetwork, LoadsAnswerAfterTheirLatencyWithTheNetworksVerdict) {
    DemoAdSettings off;
    off.off = true;
    DemoAdSettings empty = Latency(0.25, 0.25);
    // A fill of 0 turns down every load, which makes the "No fill" answer certain instead of a
    // matter of chance.
    empty.fill = 0;
    struct Case {
        const char* name;
        DemoAdSettings settings;
        std::string unit;
        std::string event, message;
        double earliest, latest;  // seconds after the call
    } cases[] = {
        {"defaults", {}, "unit-a", "loaded", "", 0.5, 1.5},
        {"fixed latency", Latency(1, 1), "unit-a", "loaded", "", 1, 1},
        {"latency range", Latency(2, 3), "unit-a", "loaded", "", 2, 3},
        {"no latency", Latency(0, 0), "unit-a", "loaded", "", 0, 0},
        {"unknown unit", Latency(1, 1), "NA", "loadFailed", "Invalid ad unit", 1, 1},
        {"no unit", Latency(1, 1), "", "loadFailed", "Invalid ad unit", 1, 1},
        {"nothing to fill", empty, "unit-a", "loadFailed", "No fill", 0.25, 0.25},
        {"offline answers at once", off, "unit-a", "loadFailed", "Network error", 0, 0},
        {"offline before the unit is looked at", off, "NA", "loadFailed", "Network error", 0, 0},
    };
    for (const Case& c : cases) {
        // Nine cases by three formats make 27 runs, each on a stage of its own, so no run inherits
        // a pending load or a used random number from the one before.
        for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardVideo}) {
            SCOPED_TRACE(std::string(c.name) + ", " + AdFormatName(format));
            Stage s(c.settings);
            // Moves the clock off zero first, so the check shows that a latency counts from the
            // call and not from the start of the engine.
            s.Run(0.3);
            std::vector<Heard> heard;
            // Holds the banner or interstitial after its branch has ended, since b and i are local
            // to their blocks. The shared video is reached through the network and needs no
            // holder.
            std::shared_ptr<Advert> keep;
            double t0 = s.now();
            long f0 = s.e->time().frameCount;
            if (format == AdFormat::Banner) {
                auto b = s.net->CreateBanner(c.unit, AdSize::FullWidth(), AdPlacement::Bottom);
                s.Listen(*b, heard);
                b->Load(AdRequest().ChildDirected(true));
                keep = b;
            } else if (format == AdFormat::Interstitial) {
                auto i = s.net->CreateInterstitial(c.unit);
                s.Listen(*i, heard);
                i->Load(AdRequest().ChildDirected(true));
                keep = i;
            } else {
                s.Listen(s.net->SharedRewardVideo(), heard);
                // The reward video takes its unit with each load, while the other two formats are
                // given theirs when they are created.
                s.net->SharedRewardVideo().Load(AdRequest().ChildDirected(true), c.unit);
            }
            // Holds for zero latency and for the offline network too: an answer that is ready at
            // once still has to wait for a frame.
            ASSERT_TRUE(heard.empty()) << "an event came inside the call";
            // The extra half second covers the wait for the next frame and leaves room for a wrong
            // second answer, which the count of exactly one would catch.
            s.Run(c.latest + 0.5);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].event, c.event);
            EXPECT_EQ(heard[0].detail, c.message);
            EXPECT_GT(heard[0].frame, f0);
            double after = heard[0].time - t0;
            // The 1e-6 absorbs rounding in the summed frame steps. For the latency range of 2 to 3
            // seconds the accepted window is thus 2 to about 3.017.
            EXPECT_GE(after, c.earliest - 1e-6);
            // The answer comes on the first frame after the latency has run out.
            EXPECT_LE(after, c.latest + kDt + 1e-6);
        }
    }
}

TEST(DemoAdNetwork, FillRateAndLatenciesFollowTheSeedOnly) {
    auto run = [](uint64_t seed) {
        DemoAdSettings half = Latency(0.5, 1.5);
        half.fill = 0.5;
        Stage s(half, seed);
        std::vector<Heard> heard;
        std::vector<std::shared_ptr<Interstitial>> ads;
        for (int i = 0; i < 400; ++i) {
            // The list holds shared pointers, so when it grows the adverts themselves stay where
            // they are and their handlers and pending loads are not disturbed.
            ads.push_back(s.net->CreateInterstitial("unit-" + std::to_string(i)));
            s.Listen(*ads.back(), heard);
            ads.back()->Load(AdRequest().ChildDirected(true));
        }
        // Longer than the greatest latency of 1.5 seconds, so all 400 loads have answered by the
        // end.
        s.Run(2);
        std::string outcome;
        // Writes each answer as its verdict and frame, such as "+45 -52 ". Comparing the text
        // therefore compares fills, latencies and order together.
        for (auto& h : heard) outcome += (h.event == "loaded" ? "+" : "-") + std::to_string(h.frame) + " ";
        return std::pair{heard, outcome};
    };
    auto [a, aText] = run(11);
    auto [b, bText] = run(11);
    auto [c, cText] = run(12);
    ASSERT_EQ(a.size(), 400u);
    EXPECT_EQ(aText, bText) << "the same seed repeats the same answers at the same frames";
    EXPECT_NE(aText, cText);
    int filled = 0;
    for (auto& h : a) {
        filled += h.event == "loaded";
        if (h.event == "loadFailed") {
            EXPECT_EQ(h.detail, "No fill");
        }
    }
    // With a fill of 0.5 about 200 of 400 loads succeed, with a standard deviation of 10. The
    // bounds lie 60 away on either side, wide enough for any reasonable random sequence yet far
    // from a fill rate that is ignored.
    EXPECT_GT(filled, 140);
    EXPECT_LT(filled, 260);
}

// Events come on a later frame than the call that caused them, wherever the call is made:
// between frames, in a fixed step, in a frame step, or inside another event's handler.
TEST(DemoAdNetwork, NoEventComesInsideTheFrameOfItsCall) {
    // Lets the test place a call inside a chosen engine step by leaving a function in one of the
    // two slots.
    struct Caller : Component {
        std::function<void()> onFixed, onUpdate;
        void FixedUpdate() override {
            // The slot is emptied before the function runs, so it runs once even if several fixed
            // steps fall in one frame.
            if (onFixed) std::exchange(onFixed, nullptr)();
        }
        void Update() override {
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    DemoAdSettings off;
    off.off = true;
    // Offline answers have no latency, which makes this the tightest case: only the rule about
    // frames keeps an answer out of its own call.
    Stage s(off);
    auto* caller = s.e->CreateObject("Caller")->AddComponent<Caller>();
    s.Run(0.1);
    // Each call loads an advert of its own; a handler's call is made inside an event.
    std::vector<std::shared_ptr<Interstitial>> ads;
    std::vector<long> callFrames, eventFrames;
    // Shared by all handlers, so three loads are made from inside events, whichever adverts they
    // answer. With the three made by the test itself that gives six calls and six events.
    int reloads = 3;
    // A std::function rather than auto, because the handler inside has to call this same function
    // again.
    std::function<void()> call = [&] {
        callFrames.push_back(s.e->time().frameCount);
        ads.push_back(s.net->CreateInterstitial("unit-a"));
        ads.back()->loadFailed.Subscribe([&](Advert&, const AdFailure&) {
            eventFrames.push_back(s.e->time().frameCount);
            if (reloads-- > 0) call();
        });
        ads.back()->Load(AdRequest());
    };
    // Starting the network answers straight from the queue, without a timer.
    std::vector<long> startCalls, startAnswers;
    auto start = [&] {
        startCalls.push_back(s.e->time().frameCount);
        s.net->Initialize([&](const AdNetworkStatus&) { startAnswers.push_back(s.e->time().frameCount); });
    };
    call();
    start();
    EXPECT_TRUE(startAnswers.empty());
    // The slot stays filled until a fixed step comes, so the call is made even if the next frame
    // holds none.
    caller->onFixed = [&] {
        call();
        start();
    };
    s.e->Frame(kDt);
    caller->onUpdate = [&] {
        call();
        start();
    };
    s.Run(1);
    ASSERT_EQ(startAnswers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(startAnswers[i], startCalls[i]) << "start " << i;
    ASSERT_EQ(eventFrames.size(), callFrames.size());
    // No record says which event answers which call, so the earliest call is paired with the first
    // event and so on. If each event comes later than its own call, these ordered pairs hold as
    // well.
    std::sort(callFrames.begin(), callFrames.end());
    for (size_t i = 0; i < callFrames.size(); ++i) EXPECT_GT(eventFrames[i], callFrames[i]) << "event " << i;
}

TEST(DemoAdNetwork, RecordsEveryRequestWithItsUnitAndChildTag) {
    Stage s(Latency(0.1, 0.1));
    auto b = s.net->CreateBanner("banner-unit", AdSize::FullWidth(), AdPlacement::Bottom);
    b->Load(AdRequest().ChildDirected(true));
    s.Run(0.5);
    auto i = s.net->CreateInterstitial("interstitial-unit");
    i->Load(AdRequest());
    // Recorded although this unit can only fail: the list holds what was asked for, not what was
    // granted. It is read before another frame runs, so a request is noted during the call itself.
    s.net->SharedRewardVideo().Load(AdRequest().ChildDirected(true), "NA");
    b->Destroy();
    b->Load(AdRequest());  // a destroyed banner asks for nothing
    const auto& r = s.net->requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].format, AdFormat::Banner);
    EXPECT_EQ(r[0].unit, "banner-unit");
    EXPECT_TRUE(r[0].childDirected);
    EXPECT_NEAR(r[0].time, 0, 1e-9);
    EXPECT_EQ(r[1].format, AdFormat::Interstitial);
    EXPECT_EQ(r[1].unit, "interstitial-unit");
    EXPECT_FALSE(r[1].childDirected);
    EXPECT_NEAR(r[1].time, 0.5, 1e-6);
    EXPECT_EQ(r[2].format, AdFormat::RewardVideo);
    EXPECT_EQ(r[2].unit, "NA");
    EXPECT_TRUE(r[2].childDirected);
}

// The banner is drawn once it is both shown and loaded, across the bottom of the screen,
// with a height that suits the screen.
TEST(DemoAdNetwork, BannerSpansTheBottomOfTheScreenWhileShownAndLoaded) {
    // The last case is narrower than 1280x720 but taller, and expects 90 against 50, so the width
    // alone does not settle the height.
    struct Case {
        int w, h, bannerHeight;
    } cases[] = {{640, 360, 32}, {1280, 720, 50}, {1920, 1080, 90}, {800, 1280, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Stage s(Latency(1, 1), 7, c.w, c.h);
        auto b = s.net->CreateBanner("banner-unit", AdSize::FullWidth(), AdPlacement::Bottom);
        // Showing before loading only states the wish. The load answers after one second, so the
        // banner must be absent at 0.5 and present at 1.5.
        b->Show();
        b->Load(AdRequest().ChildDirected(true));
        s.Run(0.5);
        EXPECT_EQ(s.e->Find("AdBanner"), nullptr) << "drawn before it loaded";
        s.Run(1);
        SceneObject* o = s.e->Find("AdBanner");
        ASSERT_NE(o, nullptr);
        UiRect r = o->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_NEAR(r.min.x, 0, 0.01);
        EXPECT_NEAR(r.max.x, c.w, 0.01);
        // The bottom edge lies at y 0, so screen coordinates grow upwards and max.y is the
        // banner's height.
        EXPECT_NEAR(r.min.y, 0, 0.01);
        EXPECT_NEAR(r.max.y, c.bannerHeight, 0.01);
        // Hiding keeps the loaded advert: the Show below brings the banner back within 0.1
        // seconds, though a new load would take a whole second.
        b->Hide();
        s.Run(0.1);
        EXPECT_EQ(s.e->Find("AdBanner"), nullptr);
        b->Show();
        s.Run(0.1);
        EXPECT_NE(s.e->Find("AdBanner"), nullptr);
        b->Destroy();
        s.Run(0.1);
        EXPECT_EQ(s.e->Find("AdBanner"), nullptr);
    }
}

TEST(DemoAdNetwork, InterstitialShowsOnceAndClosesWithItsButtonAfterTwoSeconds) {
    Stage s(Latency(0.5, 0.5));
    auto ad = s.net->CreateInterstitial("interstitial-unit");
    std::vector<Heard> heard;
    s.Listen(*ad, heard);
    ad->Show();  // nothing loaded: nothing happens
    ad->Load(AdRequest().ChildDirected(true));
    ASSERT_TRUE(s.RunUntil([&] { return ad->IsLoaded(); }, 2));
    double shownAt = s.now();
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "an interstitial plays once";
    s.Run(0.1);
    EXPECT_NE(s.e->Find("AdFullScreen"), nullptr);
    EXPECT_EQ(s.e->Find("AdCloseButton"), nullptr) << "the close button waits";
    ASSERT_TRUE(s.RunUntil([&] { return s.e->Find("AdCloseButton") != nullptr; }, 3));
    // Measured from the Show call; the two frames of slack cover the steps at which the button
    // appears and is noticed.
    EXPECT_NEAR(s.now() - shownAt, 2, 2 * kDt);
    ad->Show();  // already up: no second showing
    ASSERT_TRUE(s.Tap("AdCloseButton"));
    s.Run(0.1);
    EXPECT_EQ(s.e->Find("AdFullScreen"), nullptr);
    EXPECT_FALSE(ad->showing());
    // The exact list also shows that the Show before loading and the one while it was up added no
    // events.
    EXPECT_EQ(Names(heard), (std::vector<std::string>{"loaded", "opened", "closed"}));
    ad->Show();
    s.Run(3);
    EXPECT_EQ(heard.size(), 3u) << "shown again without a new load";
}

TEST(DemoAdNetwork, RewardVideoRewardsOnlyAWatchToTheEnd) {
    struct Case {
        const char* name;
        // The close button comes after two seconds and the reward after five, so 2.1 closes just
        // after the first mark and 5.5 just after the second.
        double closeAt;  // seconds after the show
        std::vector<std::string> events;
    } cases[] = {
        {"closed as soon as it can be", 2.1, {"loaded", "opened", "started", "closed"}},
        {"watched to the end", 5.5, {"loaded", "opened", "started", "rewarded", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s(Latency(0.5, 0.5));
        RewardVideo& v = s.net->SharedRewardVideo();
        EXPECT_EQ(&v, &s.net->SharedRewardVideo()) << "one shared object";
        std::vector<Heard> heard;
        s.Listen(v, heard);
        v.Load(AdRequest().ChildDirected(true), "reward-unit");
        ASSERT_TRUE(s.RunUntil([&] { return v.IsLoaded(); }, 2));
        double shownAt = s.now();
        v.Show();
        s.Run(c.closeAt);
        ASSERT_TRUE(s.Tap("AdCloseButton"));
        // Runs well past the five-second mark even for the early close, so a reward still on its
        // way after closing would be heard.
        s.Run(6);
        EXPECT_EQ(Names(heard), c.events);
        for (auto& h : heard)
            if (h.event == "rewarded") {
                EXPECT_EQ(h.detail, "star 1");
                EXPECT_NEAR(h.time - shownAt, 5, 2 * kDt);
            }
        EXPECT_FALSE(v.showing());
        EXPECT_EQ(s.e->Find("AdFullScreen"), nullptr);
    }
}

TEST(DemoAdNetwork, DestroyedAdvertsAndSupersededLoadsStaySilent) {
    Stage s(Latency(1, 1));
    std::vector<Heard> heard;
    auto ad = s.net->CreateInterstitial("interstitial-unit");
    s.Listen(*ad, heard);
    ad->Load(AdRequest());
    s.Run(0.5);
    // The answer was due at one second and the advert goes at half a second, so this catches a
    // load that outlives its advert.
    ad->Destroy();
    s.Run(2);
    EXPECT_TRUE(heard.empty());

    RewardVideo& v = s.net->SharedRewardVideo();
    std::vector<Heard> video;
    s.Listen(v, video);
    // Left alone, this load would fail after one second. A list holding only "loaded" shows that
    // its answer was dropped and not merely delayed.
    v.Load(AdRequest(), "NA");
    s.Run(0.5);
    v.Load(AdRequest(), "reward-unit");  // replaces the load on its way
    s.Run(2);
    ASSERT_EQ(Names(video), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(v.unit(), "reward-unit");
}

// Every call of the game and every event is an "ad" line of the trace.
TEST(DemoAdNetwork, CallsAndEventsAreTraced) {
    // The process id keeps test processes that run side by side from writing to the same file.
    auto file = std::filesystem::temp_directory_path() / ("bt-ads-trace-" + std::to_string(::getpid()) + ".jsonl");
    {
        // The enclosing block ends the stage and its engine before the file is read back.
        Stage s(Latency(0.2, 0.2));
        std::string err;
        ASSERT_TRUE(s.e->trace().Open(file.string(), &err)) << err;
        // No callback is given, yet the "initialized" event is still expected in the trace.
        s.net->Initialize(nullptr);
        auto b = s.net->CreateBanner("banner-unit", AdSize::FullWidth(), AdPlacement::Bottom);
        b->Load(AdRequest().ChildDirected(true));
        b->Show();
        s.Run(0.5);
        b->Destroy();
    }
    std::ifstream in(file);
    std::vector<nlohmann::json> ads;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == "ad") ads.push_back(j);
    }
    std::filesystem::remove(file);
    std::vector<std::string> what;
    for (auto& j : ads) what.push_back(j.contains("call") ? "call " + j["call"].get<std::string>() : "event " + j["event"].get<std::string>());
    // Calls are traced as they are made, so four of them precede any event. The start answers
    // without a timer and so comes ahead of the load, which takes 0.2 seconds.
    EXPECT_EQ(what, (std::vector<std::string>{"call initialize", "call banner.create", "call banner.load", "call banner.show",
                                              "event initialized", "event banner.loaded", "call banner.destroy"}));
    ASSERT_GE(ads.size(), 3u);
    // Index 2 is the "banner.load" call in the order checked above.
    EXPECT_EQ(ads[2]["unit"], "banner-unit");
    EXPECT_EQ(ads[2]["childDirected"], true);
}

TEST(DemoAdSettings, ParsesTheCommandLinesSettings) {
    struct Case {
        const char* text;
        bool ok;
        bool off;
        // Read only when the text is accepted, so the refused rows carry zeros. A single latency
        // sets both bounds, as "latency=1" gives 1 and 1, while "latency=0.2-2.5" gives each its
        // own.
        double fill, lo, hi;
        const char* errorPart;
    } cases[] = {
        {"", true, false, 1, 0.5, 1.5, ""},
        {"on", true, false, 1, 0.5, 1.5, ""},
        {"off", true, true, 1, 0.5, 1.5, ""},
        {"fill=0.5,latency=1", true, false, 0.5, 1, 1, ""},
        {"latency=0.2-2.5", true, false, 1, 0.2, 2.5, ""},
        {"latency=0", true, false, 1, 0, 0, ""},
        {"fill=0", true, false, 0, 0.5, 1.5, ""},
        {"fill=1.5", false, false, 0, 0, 0, "fill takes a number from 0 to 1"},
        {"fill=", false, false, 0, 0, 0, "fill takes"},
        {"latency=3-1", false, false, 0, 0, 0, "MIN <= MAX"},
        {"latency=-1", false, false, 0, 0, 0, "latency takes"},
        {"latency=fast", false, false, 0, 0, 0, "\"fast\""},
        {"speed=2", false, false, 0, 0, 0, "unknown setting \"speed\""},
        {"offline", false, false, 0, 0, 0, "\"offline\" is not a setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh settings for each text, so whatever a text leaves out must show its default: fill
        // 1 and latency 0.5 to 1.5.
        DemoAdSettings s;
        std::string err;
        ASSERT_EQ(DemoAdSettings::Parse(c.text, s, err), c.ok) << err;
        if (c.ok) {
            EXPECT_EQ(s.off, c.off);
            EXPECT_DOUBLE_EQ(s.fill, c.fill);
            EXPECT_DOUBLE_EQ(s.latencyMin, c.lo);
            EXPECT_DOUBLE_EQ(s.latencyMax, c.hi);
        } else {
            EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(err.rfind("--ads: ", 0), 0u) << err;
        }
    }
}
