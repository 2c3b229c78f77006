/*
 * Checks coroutine routines and the fixed-step loop against an engine driven by hand with frames
 * of chosen length. Routines append named, timed marks as they run, and the tests read that list
 * to see what ran and when. The engine's count of running routines shows whether one has really
 * ended, not merely gone quiet.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace platform;

namespace {
constexpr float kDt = 1 / 60.f;

struct Sequencer : Component {
    std::vector<std::pair<std::string, double>> steps;
    void Mark(const std::string& s) { steps.emplace_back(s, engine().time().time); }
    Routine Timed() {
        Mark("first");
        co_await Wait(0.5f);
        Mark("after 0.5");
        // A wait of zero or less still gives up the current frame, so each of these two marks
        // lands one frame after the one before.
        co_await Wait(0);
        Mark("next frame");
        co_await Wait(-1);
        Mark("next frame again");
    }
    Routine Child() {
        co_await Wait(0.2f);
        Mark("child done");
    }
    Routine Parent() {
        Mark("parent start");
        co_await StartRoutine(Child());
        Mark("parent resumed");
    }
    Routine Forever() {
        for (;;) {
            Mark("tick");
            co_await NextFrame{};
        }
    }
    Routine StopsItself() {
        Mark("before");
        // Marks after this point must not appear: the test expects "before" as the only step and
        // no routine left running.
        object().SetActive(false);  // ends this routine
        co_await NextFrame{};
        Mark("never");
    }
};

struct Fixture {
    Engine e;
    Sequencer* s;
    Fixture() {
        e.CreateScene("S");
        s = e.CreateObject("O")->AddComponent<Sequencer>();
    }
};
}  // namespace

TEST(Routine, FirstStepRunsInsideStartAndWaitsEndOnTheirFrame) {
    Fixture f;
    f.e.RunFor(0.1, kDt);  // start at a time that is not 0
    double t0 = f.e.time().time;
    f.s->StartRoutine(f.s->Timed());
    ASSERT_EQ(f.s->steps.size(), 1u);  // ran inside the call
    f.e.RunFor(1.0, kDt);
    ASSERT_EQ(f.s->steps.size(), 4u);
    // The 0.5 s wait resumes on the first frame at or after its end.
    EXPECT_NEAR(f.s->steps[1].second - t0, 0.5, 1e-6) << "frame times are multiples of 1/60";
    EXPECT_NEAR(f.s->steps[2].second - f.s->steps[1].second, kDt, 1e-6);
    EXPECT_NEAR(f.s->steps[3].second - f.s->steps[2].second, kDt, 1e-6);
}

TEST(Routine, AwaitingAStartedRoutineResumesWhenItEnds) {
    Fixture f;
    f.s->StartRoutine(f.s->Parent());
    // Long enough for the child's 0.2 s wait and the parent's return.
    f.e.RunFor(0.5, kDt);
    std::vector<std::string> names;
    for (auto& [n, t] : f.s->steps) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"parent start", "child done", "parent resumed"}));
}

TEST(Routine, EndsWithItsObjectDeactivatedOrDestroyed) {
    Fixture f;
    f.s->StartRoutine(f.s->Forever());
    f.e.Frame(kDt);
    f.e.Frame(kDt);
    size_t ticks = f.s->steps.size();
    f.s->object().SetActive(false);
    f.e.RunFor(0.2, kDt);
    EXPECT_EQ(f.s->steps.size(), ticks);
    EXPECT_EQ(f.e.routines().running(), 0u);

    f.s->object().SetActive(true);
    f.s->StartRoutine(f.s->Forever());
    // Destruction is deferred, so the frame below is needed before the count can be 0.
    f.e.Destroy(&f.s->object());
    f.e.Frame(kDt);
    EXPECT_EQ(f.e.routines().running(), 0u);
}

TEST(Routine, StoppingItselfFromInsideIsSafe) {
    Fixture f;
    f.s->StartRoutine(f.s->StopsItself());
    f.e.RunFor(0.2, kDt);
    ASSERT_EQ(f.s->steps.size(), 1u);
    EXPECT_EQ(f.e.routines().running(), 0u);
    // An inactive object starts none.
    f.s->StartRoutine(f.s->Forever());
    // Forever marks a tick in its first step, which would run inside the call, so an unchanged
    // size proves it never began.
    EXPECT_EQ(f.s->steps.size(), 1u);
}

TEST(FrameLoop, FixedStepsFitTheAccumulatedTimeAndNeverSpiral) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    Engine e;
    e.CreateScene("S");
    auto* c = e.CreateObject("C")->AddComponent<Counter>();
    e.Frame(kDt);  // Start runs; 1/60 < 0.02: no step yet
    e.RunFor(1.0, kDt);
    // 1 s holds 50 steps of 0.02 s; the time left over between frames can shift that by one.
    EXPECT_NEAR(c->fixed, 50, 1);
    int before = c->fixed;
    // 5 s would need 250 steps.
    e.Frame(5.0f);  // a stall: at most the bounded number of steps
    EXPECT_EQ(c->fixed - before, e.config().maxFixedStepsPerFrame);
    before = c->fixed;
    e.Frame(0.02f);
    // Stalled time beyond the bound must not be carried over. A frame of 0.02 s holds one step,
    // and a remainder may add one more.
    EXPECT_LE(c->fixed - before, 2);
}
