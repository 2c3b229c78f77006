/*
 * Drives a tween engine by hand and reads the animated properties back after each step. A table
 * pairs the call that starts a tween with a reader and an expected end value, and the rules on
 * instant ends, start to target and death with the object run over that whole table. The other
 * tests pick single tweens to check timing, order, rotation, callbacks, stale ids and pool growth.
 * In the fixture one time value is both the clock a tween takes its start from and the argument of
 * Advance, so a test sets the time, starts tweens, then steps forward.
 */
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

// As a float this is slightly more than 1/60, so a sum of many such frames runs a little ahead of
// k / 60.0.
constexpr float kFrame = 1.f / 60.f;

// An object with one of everything a tween can drive, owned by the test so that it can be
// destroyed at any moment.
struct Rig {
    // Must stay the first member: members are initialised in declaration order, and the two
    // pointers below are made through it. Neither pointer may be used once obj is reset.
    std::unique_ptr<SceneObject> obj = std::make_unique<SceneObject>("Rig");
    RectTransform* rect = obj->AddComponent<RectTransform>();
    Graphic* graphic = obj->AddComponent<Graphic>();
    Rig() {
        // The anchored position is a view of the transform: the later local position wins.
        rect->SetAnchoredPosition({10, 20});
        // The three axes start at different values, so a mixed-up component shows: the world x
        // case expects {7, 2, 3}, with y and z as set here.
        obj->SetLocalPosition({1, 2, 3});
        graphic->SetAlpha(1);
    }
};

// Flattening each property to a list of floats lets one comparison serve 3D vectors, 2D vectors
// and a single alpha.
std::vector<float> V(Vec3 v) { return {v.x, v.y, v.z}; }
std::vector<float> V(Vec2 v) { return {v.x, v.y}; }

// The start and read members are plain function pointers, so the lambdas in the table must capture
// nothing; whatever they need has to come in through their parameters.
struct KindCase {
    const char* name;
    TweenId (*start)(TweenEngine&, Rig&, float duration, Ease);
    std::vector<float> (*read)(const Rig&);
    // The whole property after the tween, including the axes it leaves alone, such as {1, 7, 3}
    // for local y.
    std::vector<float> target;
    bool straight;  // moves along a straight line between start and target
};

// Built on the first call and shared by the tests that loop over it. Those tests make a new Rig
// for each entry, since the expected targets of the axis cases rely on the Rig's start values.
const std::vector<KindCase>& Kinds() {
    static const std::vector<KindCase> kinds = {
        {"MoveTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.MoveTo(*r.obj, {4, 5, 6}, d, e); },
         [](const Rig& r) { return V(r.obj->position()); }, {4, 5, 6}, true},
        {"MoveLocalTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.MoveLocalTo(*r.obj, {-4, 5, 6}, d, e); },
         [](const Rig& r) { return V(r.obj->localPosition()); }, {-4, 5, 6}, true},
        {"MoveAxisTo world x",
         [](TweenEngine& t, Rig& r, float d, Ease e) { return t.MoveAxisTo(*r.obj, 0, 7, d, e, Space::World); },
         [](const Rig& r) { return V(r.obj->position()); }, {7, 2, 3}, true},
        {"MoveAxisTo local y",
         [](TweenEngine& t, Rig& r, float d, Ease e) { return t.MoveAxisTo(*r.obj, 1, 7, d, e, Space::Local); },
         [](const Rig& r) { return V(r.obj->localPosition()); }, {1, 7, 3}, true},
        {"RotateLocalTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.RotateLocalTo(*r.obj, {10, 20, 30}, d, e); },
         [](const Rig& r) { return V(r.obj->localEulerAngles()); }, {10, 20, 30}, false},
        {"ScaleTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.ScaleTo(*r.obj, {2, 3, 4}, d, e); },
         [](const Rig& r) { return V(r.obj->localScale()); }, {2, 3, 4}, true},
        {"ScaleAxisTo z", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.ScaleAxisTo(*r.obj, 2, 5, d, e); },
         [](const Rig& r) { return V(r.obj->localScale()); }, {1, 1, 5}, true},
        {"AnchorTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.AnchorTo(*r.rect, {40, 50}, d, e); },
         [](const Rig& r) { return V(r.rect->GetAnchoredPosition()); }, {40, 50}, true},
        // 1 + (0.1 - 1) is not 0.1 in float: the end must be the target itself, not the formula at 1.
        {"FadeTo", [](TweenEngine& t, Rig& r, float d, Ease e) { return t.FadeTo(*r.graphic, 0.1f, d, e); },
         [](const Rig& r) { return std::vector<float>{r.graphic->alpha()}; }, {0.1f}, true},
    };
    return kinds;
}

// The size check guards the indexing below. A failed ASSERT returns from this helper only, so the
// calling test carries on.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

// A new fixture is built for each test, so time starts at 0 with no tweens. Within one test the
// clock and engine are shared by all loop passes, which is why the loops measure from a saved
// start time.
class TweenEngineTest : public ::testing::Test {
protected:
    TweenEngineTest() {
        log.SetEcho(false);
        // The lambda reads the member when it is called, so assigning to now changes the start
        // time of the next tween without an Advance.
        tweens.SetClock([this] { return now; });
    }
    // Sets the clock before advancing, so a callback that starts a tween during this Advance sees
    // the same time. Tests that need the two to differ call Advance directly.
    void AdvanceTo(double t) {
        now = t;
        tweens.Advance(t);
    }

    Log log;
    // Declared after log because it is given its address; it is therefore also destroyed before
    // it.
    TweenEngine tweens{&log};
    double now = 0;
};

TEST_F(TweenEngineTest, DurationOfZeroOrLessSetsTheTargetAtOnce) {
    for (const auto& k : Kinds()) {
        // NaN is listed because a plain d <= 0 check is false for it, and it would then slip
        // through as a running tween that never ends.
        for (float d : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
            SCOPED_TRACE(std::string(k.name) + " over " + std::to_string(d));
            Rig r;
            // Id 0 means that no tween was left running; the value has already been written by the
            // call itself.
            EXPECT_EQ(k.start(tweens, r, d, Ease::Linear), 0u);
            ExpectNear(k.read(r), k.target, 1e-4f);
            EXPECT_EQ(tweens.running(), 0);
            // Looks again a second later, to show that nothing was queued that still moves the
            // value.
            AdvanceTo(now + 1);
            ExpectNear(k.read(r), k.target, 1e-4f);
        }
    }
}

TEST_F(TweenEngineTest, EveryKindRunsFromItsStartValueToItsTarget) {
    for (const auto& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Rig r;
        const double t0 = now;
        const std::vector<float> from = k.read(r);
        TweenId id = k.start(tweens, r, 0.5f, Ease::Linear);
        ASSERT_NE(id, 0u);
        // Advancing to the very start time gives zero progress, so the property must still hold
        // its old value.
        AdvanceTo(t0);
        ExpectNear(k.read(r), from, 1e-4f);
        AdvanceTo(t0 + 0.25);
        // At 0.25 s of 0.5 s a linear tween is at the mean of both ends: MoveTo from {1, 2, 3} to
        // {4, 5, 6} reads {2.5, 3.5, 4.5}. The rotation case is left out because the middle of its
        // arc need not be the mean of the Euler angles.
        if (k.straight) {
            std::vector<float> half;
            for (size_t i = 0; i < from.size(); ++i) half.push_back((from[i] + k.target[i]) / 2);
            ExpectNear(k.read(r), half, 1e-4f);
        }
        AdvanceTo(t0 + 0.5 - kFrame);
        EXPECT_TRUE(tweens.IsRunning(id));
        AdvanceTo(t0 + 0.5);
        EXPECT_FALSE(tweens.IsRunning(id));
        EXPECT_EQ(tweens.running(), 0);
        if (k.straight) {
            EXPECT_EQ(k.read(r), k.target);  // exactly, not next to it
        } else {
            // Rotation is read back as Euler angles, which rounding keeps from matching exactly,
            // so a hundredth of a degree is allowed.
            ExpectNear(k.read(r), k.target, 1e-2f);
        }
    }
}

// The engine's clock is a double summed from float frame lengths; a clock summed from double
// frame lengths, which falls a little short of the true time, is checked too.
TEST_F(TweenEngineTest, FinishesOnTheFrameItsDurationEndsAndCallsBackOnce) {
    struct Case {
        float duration;
        // The duration times 60: 2.55 s gives 153 frames and 60.4 s gives 3624.
        int frames;
    } cases[] = {{0.1f, 6}, {0.4f, 24}, {1.f, 60}, {1.5f, 90}, {2.55f, 153}, {60.4f, 3624}, {80.f, 4800}};
    for (bool floatFrames : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.duration) + (floatFrames ? " s, float frames" : " s, double frames"));
            Rig r;
            // Starting seven frames in rather than at 0 makes the elapsed time a difference of two
            // inexact numbers, as it would be in a running program.
            const double start = 7 * static_cast<double>(kFrame);
            now = start;
            TweenId id = tweens.MoveAxisTo(*r.obj, 0, 100, c.duration, Ease::Linear);
            int calls = 0;
            float xAtCallback = 0;
            tweens.OnComplete(id, [&] {
                ++calls;
                xAtCallback = r.obj->position().x;
            });
            double t = start;
            // The first pass advances to the start time itself, so the loop covers frames 0 to
            // c.frames - 1 and the AdvanceTo after it is the one that must finish. For 0.1 s that
            // means six steps still running and the end on the seventh.
            for (int k = 0; k < c.frames; ++k) {
                AdvanceTo(t);
                ASSERT_TRUE(tweens.IsRunning(id)) << "ended early, frame " << k;
                ASSERT_LT(r.obj->position().x, 100.f);
                // With double frames the sum can fall short: 0.1f is about 0.1000000015 as a
                // double, while six frames add up to about 0.1. The tween ends on time only if the
                // engine accepts such a tiny shortfall.
                t += floatFrames ? static_cast<double>(kFrame) : 1.0 / 60.0;
            }
            AdvanceTo(t);
            EXPECT_FALSE(tweens.IsRunning(id)) << "missed its last frame";
            EXPECT_EQ(r.obj->position().x, 100.f);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(xAtCallback, 100.f) << "the callback must see the final value";
            // Two more frames show that a finished tween does not call back again.
            AdvanceTo(now + kFrame);
            AdvanceTo(now + kFrame);
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST_F(TweenEngineTest, ValueFollowsTheCurveOfElapsedTimeOverDuration) {
    // The empty entry goes through the call without an ease argument, which must behave as
    // kDefaultEase.
    const std::optional<Ease> eases[] = {std::nullopt, Ease::Linear, Ease::EaseOutBounce, Ease::EaseInOutBack,
                                         Ease::EaseOutElastic, Ease::EaseInOutCubic};
    const Vec3 from{0, 0, 0}, to{10, -20, 30};
    const float duration = 0.75f;
    for (auto ease : eases) {
        SCOPED_TRACE(ease ? EaseName(*ease) : "no curve named");
        Rig r;
        r.obj->SetPosition(from);
        const double start = now;
        if (ease) {
            tweens.MoveTo(*r.obj, to, duration, *ease);
        } else {
            tweens.MoveTo(*r.obj, to, duration);
        }
        const Ease curve = ease.value_or(kDefaultEase);
        double t = start;
        while (tweens.running() > 0) {
            AdvanceTo(t);
            // Evaluate also supplies the expected value, so this checks how time is mapped onto a
            // curve and not the shape of the curve. Progress is capped at 1 because the last frame
            // may land just past the duration.
            float e = Evaluate(curve, static_cast<float>(std::min(1.0, (t - start) / duration)));
            // The eased value is not clamped: back and elastic curves pass beyond their ends, and
            // the position has to follow them there.
            Vec3 want = from + (to - from) * e;
            Vec3 got = r.obj->position();
            ASSERT_NEAR(got.x, want.x, 1e-4f) << "at " << t - start;
            ASSERT_NEAR(got.y, want.y, 1e-4f) << "at " << t - start;
            ASSERT_NEAR(got.z, want.z, 1e-4f) << "at " << t - start;
            t += kFrame;
        }
        EXPECT_EQ(r.obj->position(), to);
    }
}

// A new tween on a property does not stop the running one; the later one is applied later, so
// it shows while both run, and the earlier one shows again once the later one is done.
TEST_F(TweenEngineTest, LaterTweenOnAPropertyWinsWhileBothRun) {
    Rig r;
    r.obj->SetPosition({0, 0, 0});
    TweenId first = tweens.MoveAxisTo(*r.obj, 0, 10, 2.f, Ease::Linear);
    double t = 0;
    // The small margin keeps rounding in the summed steps from adding a step at 0.5, so the last
    // one is at 0.45.
    for (; t < 0.5 - 1e-9; t += 0.05) AdvanceTo(t);
    // Uses now and not t, which is already one step ahead. The second tween thus starts at 0.45
    // from x = 10 * 0.45 / 2 = 2.25 and ends at about 0.95.
    const double secondStart = now;
    const float secondFrom = r.obj->position().x;
    TweenId second = tweens.MoveAxisTo(*r.obj, 0, -10, 0.5f, Ease::Linear);
    for (; t < 2.2; t += 0.05) {
        // Taken before the advance, because on its last frame the second tween still writes its
        // target and only then stops running. So x is -10 at 0.95, and on the next step, at 1.0,
        // the first tween shows again with x = 5.
        const bool secondRuns = tweens.IsRunning(second);
        if (secondRuns) {
            EXPECT_TRUE(tweens.IsRunning(first));
        }
        AdvanceTo(t);
        float x = r.obj->position().x;
        if (secondRuns) {
            float u = static_cast<float>(std::min(1.0, (t - secondStart) / 0.5));
            EXPECT_NEAR(x, secondFrom + (-10 - secondFrom) * u, 1e-4f) << "at " << t;
        } else {
            EXPECT_NEAR(x, 10 * static_cast<float>(std::min(1.0, t / 2)), 1e-4f) << "at " << t;
        }
    }
    EXPECT_EQ(r.obj->position().x, 10.f);
    EXPECT_EQ(tweens.running(), 0);
}

// Slots are reused; the order of application must still be the order of starting.
TEST_F(TweenEngineTest, StartOrderHoldsWhenSlotsAreReused) {
    Rig r;
    TweenId a = tweens.MoveAxisTo(*r.obj, 0, 5, 1.f, Ease::Linear);
    TweenId b = tweens.MoveAxisTo(*r.obj, 0, 10, 1.f, Ease::Linear);
    tweens.Kill(a);
    TweenId c = tweens.MoveAxisTo(*r.obj, 0, 20, 1.f, Ease::Linear);  // may take a's slot
    ASSERT_TRUE(tweens.IsRunning(b));
    ASSERT_TRUE(tweens.IsRunning(c));
    // If tweens were applied in slot order and c sat in a's slot, b would write last and x would
    // be 1 + 9 / 2 = 5.5.
    AdvanceTo(0.5);
    // c started at x = 1 and is half way to 20.
    EXPECT_NEAR(r.obj->position().x, 10.5f, 1e-4f);
    // Both end on this frame, so b's 10 must be written before c's 20.
    AdvanceTo(1.0);
    EXPECT_EQ(r.obj->position().x, 20.f);
}

TEST_F(TweenEngineTest, AxisTweensOnOneObjectRunSideBySide) {
    Rig r;
    r.obj->SetPosition({0, 0, 0});
    tweens.MoveAxisTo(*r.obj, 0, 10, 1.f, Ease::Linear);
    // Ends at frame 30 while the x tween runs to frame 60. The loop goes on to frame 70 to show
    // that both values stay put afterwards.
    tweens.MoveAxisTo(*r.obj, 2, -4, 0.5f, Ease::EaseOutCubic);
    for (int k = 0; k <= 70; ++k) {
        double t = k / 60.0;
        // Other code moves Y every frame; the axis tweens leave it alone.
        Vec3 p = r.obj->position();
        // Only y is new here; x and z are written back as read, so this does not disturb the
        // tweens.
        r.obj->SetPosition({p.x, static_cast<float>(k), p.z});
        AdvanceTo(t);
        Vec3 got = r.obj->position();
        EXPECT_NEAR(got.x, 10 * static_cast<float>(std::min(1.0, t)), 1e-4f) << "frame " << k;
        EXPECT_NEAR(got.z, -4 * Evaluate(Ease::EaseOutCubic, static_cast<float>(std::min(1.0, t / 0.5))), 1e-4f)
            << "frame " << k;
        // Compared exactly: an axis tween must take the current y at each step, not one remembered
        // from its start.
        EXPECT_EQ(got.y, static_cast<float>(k)) << "frame " << k;
    }
    EXPECT_EQ(tweens.running(), 0);
}

TEST_F(TweenEngineTest, AxisTweensDriveWorldOrLocalPositionUnderAParent) {
    Engine engine;  // a scene needs one; it is used for nothing else here
    Scene scene(engine, "Tweens");
    // Ownership passes to the scene here, so the raw pointers are good only while the scene lives.
    SceneObject* parent = scene.AddRoot(std::make_unique<SceneObject>("Parent"));
    SceneObject* child = scene.AddRoot(std::make_unique<SceneObject>("Child"));
    child->SetParent(parent, false);
    parent->SetLocalPosition({100, 0, 0});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({1, 1, 1});

    tweens.MoveAxisTo(*child, 0, 5, 1.f, Ease::Linear, Space::Local);
    AdvanceTo(1.0);
    EXPECT_FLOAT_EQ(child->localPosition().x, 5.f);
    // The parent's offset plus its scale times the local value: 100 + 2 * 5 = 110.
    EXPECT_FLOAT_EQ(child->position().x, 110.f);

    tweens.MoveAxisTo(*child, 0, 5, 1.f, Ease::Linear, Space::World);
    AdvanceTo(2.0);
    EXPECT_FLOAT_EQ(child->position().x, 5.f);
    // The world target taken back through the parent: (5 - 100) / 2 = -47.5.
    EXPECT_FLOAT_EQ(child->localPosition().x, -47.5f);
    EXPECT_FLOAT_EQ(child->position().y, 2.f);  // untouched axes stay where they were

    tweens.MoveTo(*child, {0, 0, 0}, 1.f, Ease::Linear);
    tweens.MoveLocalTo(*child, {0, 0, 0}, 1.f, Ease::Linear);  // started later: wins
    AdvanceTo(3.0);
    // Had the world tween been applied last, local x would be (0 - 100) / 2 = -50.
    EXPECT_EQ(child->localPosition(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(child->position().x, 100.f);
}

// Rotations are interpolated, not their angle numbers: each frame lies on the short arc from the
// start to the target, so 350 degrees to 10 degrees turns 20 degrees and never nears 180.
TEST_F(TweenEngineTest, RotationTurnsTheShortWay) {
    struct Case {
        Vec3 from, to;
        float turn;  // degrees along the short arc
    } cases[] = {
        {{0, 350, 0}, {0, 10, 0}, 20},
        {{0, 10, 0}, {0, 350, 0}, 20},
        {{0, 0, 340}, {0, 0, 30}, 50},
        {{0, 270, 0}, {0, 0, 0}, 90},
        {{350, 0, 355}, {10, 0, 5}, -1},  // a mixed turn; its size is whatever the short arc is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + "," + std::to_string(c.from.z));
        Rig r;
        r.obj->SetLocalEulerAngles(c.from);
        const Quat start = Quat::Euler(c.from), target = Quat::Euler(c.to);
        const float total = Quat::Angle(start, target);
        // A case with a negative turn skips this check but still goes through the arc checks
        // below.
        if (c.turn > 0) {
            EXPECT_NEAR(total, c.turn, 0.1f);
        }
        const double t0 = now;
        tweens.RotateLocalTo(*r.obj, c.to, 1.f, Ease::Linear);
        float lastFromStart = 0;
        for (int k = 0; k <= 60; ++k) {
            AdvanceTo(t0 + k / 60.0);
            Quat q = r.obj->localRotation();
            // On the short arc the two angles add up to the whole turn. Going the long way from
            // 350 to 10, the half-way point would be 170 degrees from both ends, a sum of 340
            // instead of 20.
            float fromStart = Quat::Angle(start, q), toTarget = Quat::Angle(q, target);
            // Angles between float quaternions carry about 0.05 degrees of noise.
            ASSERT_NEAR(fromStart + toTarget, total, 0.15f) << "off the short arc at frame " << k;
            ASSERT_GE(fromStart, lastFromStart - 0.1f) << "turned back at frame " << k;
            // Linear easing also fixes the speed: a 20 degree turn must have covered 10 degrees by
            // frame 30.
            ASSERT_NEAR(fromStart, total * k / 60.f, 0.1f) << "frame " << k;
            lastFromStart = fromStart;
        }
        EXPECT_LT(Quat::Angle(r.obj->localRotation(), target), 0.1f);
        EXPECT_EQ(tweens.running(), 0);
    }
}

// Under a memory checker a touch of the freed object would also be reported.
TEST_F(TweenEngineTest, TweenDiesWithItsTarget) {
    for (const auto& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Rig doomed, survivor;
        const double t0 = now;
        bool doomedDone = false, survivorDone = false;
        TweenId d = k.start(tweens, doomed, 1.f, Ease::Linear);
        TweenId s = k.start(tweens, survivor, 1.f, Ease::Linear);
        // These callbacks hold references to locals of this loop pass, so both tweens have to be
        // gone before the pass ends; the last running() check confirms it.
        tweens.OnComplete(d, [&] { doomedDone = true; });
        tweens.OnComplete(s, [&] { survivorDone = true; });
        AdvanceTo(t0 + 0.25);
        // The engine is not told about this. It has to notice by itself at the next Advance that
        // the object, and with it the rect or graphic being driven, is gone.
        doomed.obj.reset();
        AdvanceTo(t0 + 0.5);
        EXPECT_FALSE(tweens.IsRunning(d));
        EXPECT_TRUE(tweens.IsRunning(s));
        EXPECT_EQ(tweens.running(), 1);
        AdvanceTo(t0 + 1);
        // Losing the target does not count as completing, so the callback is dropped without being
        // called.
        EXPECT_FALSE(doomedDone);
        EXPECT_TRUE(survivorDone);
        ExpectNear(k.read(survivor), k.target, 1e-2f);
        EXPECT_EQ(tweens.running(), 0);
    }
}

TEST_F(TweenEngineTest, KillStopsWhereItIsWithoutCallback) {
    Rig r;
    r.obj->SetPosition({0, 0, 0});
    bool done = false;
    TweenId id = tweens.MoveTo(*r.obj, {10, 0, 0}, 1.f, Ease::Linear);
    tweens.OnComplete(id, [&] { done = true; });
    AdvanceTo(0.5);
    tweens.Kill(id);
    EXPECT_FALSE(tweens.IsRunning(id));
    EXPECT_EQ(tweens.running(), 0);
    // Well past the original end, so a tween that had survived Kill would have moved x to 10 and
    // called back.
    AdvanceTo(2);
    EXPECT_NEAR(r.obj->position().x, 5.f, 1e-4f);
    EXPECT_FALSE(done);
    tweens.Kill(id);  // twice, and ids that name nothing, are harmless
    tweens.Kill(0);
    // Has every bit set, so a lookup must reject it rather than use any part of it as an index
    // unchecked.
    tweens.Kill(~TweenId{0});
    EXPECT_FALSE(tweens.IsRunning(0));
}

// An old id must not reach the tween that later took its slot.
TEST_F(TweenEngineTest, StaleIdsDoNotReachANewTweenInTheSameSlot) {
    Rig r;
    TweenId old = tweens.MoveAxisTo(*r.obj, 0, 10, 1.f, Ease::Linear);
    tweens.Kill(old);
    TweenId fresh = tweens.MoveAxisTo(*r.obj, 1, 10, 1.f, Ease::Linear);
    ASSERT_NE(fresh, old);
    bool freshDone = false, oldCallback = false;
    tweens.OnComplete(fresh, [&] { freshDone = true; });
    // A callback given to a finished or killed id must be discarded. If it were attached by slot
    // alone, it would replace or join the one of the fresh tween.
    tweens.OnComplete(old, [&] { oldCallback = true; });
    tweens.Kill(old);
    EXPECT_FALSE(tweens.IsRunning(old));
    EXPECT_TRUE(tweens.IsRunning(fresh));
    AdvanceTo(1);
    EXPECT_TRUE(freshDone);
    EXPECT_FALSE(oldCallback);
}

TEST_F(TweenEngineTest, CallbackMayStartTweensThatFirstRunOnTheNextAdvance) {
    Rig a, b;
    b.obj->SetPosition({0, 0, 0});
    TweenId follow = 0;
    TweenId lead = tweens.MoveTo(*a.obj, {1, 1, 1}, 0.5f, Ease::Linear);
    tweens.OnComplete(lead, [&] {
        // The clock lags behind this Advance, so a tween applied at once would already be done.
        now = 0;
        follow = tweens.MoveTo(*b.obj, {8, 0, 0}, 0.5f, Ease::Linear);
    });
    // Calls the engine directly, leaving the fixture's clock at 0 while the engine is told 1.0.
    tweens.Advance(1.0);
    ASSERT_NE(follow, 0u);
    EXPECT_TRUE(tweens.IsRunning(follow));
    // The new tween is registered but not applied in the pass that created it, even though its 0.5
    // s are already over at 1.0.
    EXPECT_EQ(b.obj->position().x, 0.f);
    // The same time again is enough: this is the first pass to reach the new tween, and it goes
    // straight to its target.
    tweens.Advance(1.0);
    EXPECT_FALSE(tweens.IsRunning(follow));
    EXPECT_EQ(b.obj->position().x, 8.f);
}

TEST_F(TweenEngineTest, CallbackMayKillTweensNotYetApplied) {
    Rig a, b, c;
    b.obj->SetPosition({0, 0, 0});
    c.obj->SetPosition({0, 0, 0});
    TweenId lead = tweens.MoveTo(*a.obj, {1, 1, 1}, 0.5f, Ease::Linear);
    TweenId killed = tweens.MoveTo(*b.obj, {8, 0, 0}, 1.f, Ease::Linear);
    TweenId alsoKilled = tweens.MoveTo(*c.obj, {8, 0, 0}, 1.f, Ease::Linear);
    bool killedDone = false;
    tweens.OnComplete(killed, [&] { killedDone = true; });
    // The lead tween was started first, so its callback runs before the other two get their turn
    // in the same pass. Killing them here must take effect at once.
    tweens.OnComplete(lead, [&] {
        tweens.Kill(killed);
        tweens.Kill(lead);  // already finished: nothing happens
        tweens.KillAll();
    });
    AdvanceTo(0.5);
    // Had the pass gone on with the killed tweens, both objects would be at x = 8 * 0.5 = 4.
    EXPECT_EQ(b.obj->position().x, 0.f);
    EXPECT_EQ(c.obj->position().x, 0.f);
    EXPECT_FALSE(tweens.IsRunning(alsoKilled));
    EXPECT_EQ(tweens.running(), 0);
    AdvanceTo(2);
    EXPECT_FALSE(killedDone);
    // The pool still works afterwards.
    TweenId next = tweens.MoveTo(*b.obj, {3, 0, 0}, 0.5f, Ease::Linear);
    AdvanceTo(2.5);
    EXPECT_FALSE(tweens.IsRunning(next));
    EXPECT_EQ(b.obj->position().x, 3.f);
}

TEST_F(TweenEngineTest, GrowingPastCapacityLogsOneLinePerGrowthAndKeepsEveryTween) {
    LogCapture lines(log);
    tweens.SetCapacity(4, 2);
    EXPECT_EQ(tweens.capacity(), 4);
    std::vector<Rig> rigs(9);
    std::vector<TweenId> ids;
    // Each object gets its own target, 10 + i, so tweens mixed up while the pool grows would show
    // in the final positions.
    auto start = [&](int i) { ids.push_back(tweens.MoveAxisTo(*rigs[i].obj, 0, 10.f + i, 1.f, Ease::Linear)); };
    for (int i = 0; i < 4; ++i) start(i);
    EXPECT_EQ(lines.lines().size(), 0u);
    start(4);
    EXPECT_EQ(lines.lines().size(), 1u);
    // Read back rather than assumed, so the steps below work for whatever size the pool grows to.
    int grown = tweens.capacity();
    EXPECT_GT(grown, 4);
    // Fills the enlarged pool to the brim, which must not log again.
    for (int i = 5; i < grown && i < 9; ++i) start(i);
    EXPECT_EQ(lines.lines().size(), 1u);
    // Starts whatever is left; this loop is empty if the first growth already made room for nine.
    for (int i = static_cast<int>(ids.size()); i < 9; ++i) start(i);
    EXPECT_EQ(tweens.running(), 9);
    // A smaller capacity does not drop running tweens either.
    tweens.SetCapacity(2, 2);
    EXPECT_GE(tweens.capacity(), 9);
    EXPECT_EQ(tweens.running(), 9);
    AdvanceTo(1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rigs[i].obj->position().x, 10.f + i) << i;
    EXPECT_EQ(tweens.running(), 0);
    // One line if the first growth reached nine. Had it stopped at six, say, the seventh tween
    // would cause a second growth, and that one must be enough for the rest. Shrinking must add no
    // line.
    EXPECT_EQ(static_cast<int>(lines.lines().size()), grown >= 9 ? 1 : 2);
}

// Callbacks that start many tweens grow the pool in the middle of Advance.
TEST_F(TweenEngineTest, PoolMayGrowDuringAdvance) {
    tweens.SetCapacity(2, 1);
    std::vector<Rig> rigs(40);
    for (int i = 0; i < 2; ++i) {
        TweenId id = tweens.MoveAxisTo(*rigs[i].obj, 0, 1, 0.5f, Ease::Linear);
        // The index is captured by value because the loop variable is gone when the callback runs.
        // Objects 2 to 20 fall to the first callback and 21 to 39 to the second. The pool grows
        // while a callback from it is still running, so a reference into it held across the call
        // could dangle.
        tweens.OnComplete(id, [&, i] {
            for (int j = 0; j < 19; ++j) tweens.MoveAxisTo(*rigs[2 + i * 19 + j].obj, 0, 7, 0.5f, Ease::Linear);
        });
    }
    AdvanceTo(0.5);
    // The two leads are done, and their 2 * 19 followers wait for the next pass.
    EXPECT_EQ(tweens.running(), 38);
    AdvanceTo(1.0);
    EXPECT_EQ(tweens.running(), 0);
    for (int i = 2; i < 40; ++i) EXPECT_EQ(rigs[i].obj->position().x, 7.f) << i;
}

TEST_F(TweenEngineTest, AnAxisOutsideXYZIsRefused) {
    LogCapture lines(log);
    Rig r;
    for (int axis : {-1, 3}) {
        EXPECT_EQ(tweens.MoveAxisTo(*r.obj, axis, 9, 1.f), 0u);
        // A zero duration would set the value at once, so the axis has to be checked before that
        // shortcut.
        EXPECT_EQ(tweens.ScaleAxisTo(*r.obj, axis, 9, 0.f), 0u);
    }
    EXPECT_EQ(tweens.running(), 0);
    EXPECT_EQ(r.obj->position(), Vec3(1, 2, 3));
    EXPECT_EQ(r.obj->localScale(), Vec3(1, 1, 1));
    // Two axes times two calls, with one line logged per refusal.
    EXPECT_EQ(lines.lines().size(), 4u);
}

// Uses neither the fixture's clock nor its log: the engine is built with no arguments and must
// work like that.
TEST(TweenEngineClock, WithoutAClockTweensStartAtTheLastAdvance) {
    TweenEngine tweens;
    Rig r;
    r.obj->SetPosition({0, 0, 0});
    tweens.Advance(10.0);
    tweens.MoveTo(*r.obj, {10, 0, 0}, 1.f, Ease::Linear);
    // If the tween had counted from 0 instead of 10, it would be over by now and x would be 10
    // rather than 5.
    tweens.Advance(10.5);
    EXPECT_NEAR(r.obj->position().x, 5.f, 1e-4f);
    tweens.Advance(11.0);
    EXPECT_EQ(tweens.running(), 0);
}

}  // namespace
}  // namespace platform
