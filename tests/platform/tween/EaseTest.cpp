/*
 * Pins down the easing curves: their stored numbers and names, their exact ends, continuity, known
 * points, symmetry and range. The table of all curves drives the checks that hold for each of
 * them, and shorter lists pick out the families that share a further property. Curves are judged
 * only through Evaluate, mostly by dense sampling, so a formula may be rewritten as long as its
 * shape stays the same.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

// Scene data stores the numbers, so each name is pinned to its number here.
struct Numbered {
    Ease ease;
    int number;
    const char* name;
};
// The numbers are written out instead of taken from the enumeration, so that reordering it fails a
// test and does not silently change what stored data means.
constexpr Numbered kAll[] = {
    {Ease::EaseInQuad, 0, "EaseInQuad"},         {Ease::EaseOutQuad, 1, "EaseOutQuad"},
    {Ease::EaseInOutQuad, 2, "EaseInOutQuad"},   {Ease::EaseInCubic, 3, "EaseInCubic"},
    {Ease::EaseOutCubic, 4, "EaseOutCubic"},     {Ease::EaseInOutCubic, 5, "EaseInOutCubic"},
    {Ease::EaseInQuart, 6, "EaseInQuart"},       {Ease::EaseOutQuart, 7, "EaseOutQuart"},
    {Ease::EaseInOutQuart, 8, "EaseInOutQuart"}, {Ease::EaseInQuint, 9, "EaseInQuint"},
    {Ease::EaseOutQuint, 10, "EaseOutQuint"},    {Ease::EaseInOutQuint, 11, "EaseInOutQuint"},
    {Ease::EaseInSine, 12, "EaseInSine"},        {Ease::EaseOutSine, 13, "EaseOutSine"},
    {Ease::EaseInOutSine, 14, "EaseInOutSine"},  {Ease::EaseInExpo, 15, "EaseInExpo"},
    {Ease::EaseOutExpo, 16, "EaseOutExpo"},      {Ease::EaseInOutExpo, 17, "EaseInOutExpo"},
    {Ease::EaseInCirc, 18, "EaseInCirc"},        {Ease::EaseOutCirc, 19, "EaseOutCirc"},
    {Ease::EaseInOutCirc, 20, "EaseInOutCirc"},  {Ease::Linear, 21, "Linear"},
    {Ease::Spring, 22, "Spring"},                {Ease::EaseInBounce, 23, "EaseInBounce"},
    {Ease::EaseOutBounce, 24, "EaseOutBounce"},  {Ease::EaseInOutBounce, 25, "EaseInOutBounce"},
    {Ease::EaseInBack, 26, "EaseInBack"},        {Ease::EaseOutBack, 27, "EaseOutBack"},
    {Ease::EaseInOutBack, 28, "EaseInOutBack"},  {Ease::EaseInElastic, 29, "EaseInElastic"},
    {Ease::EaseOutElastic, 30, "EaseOutElastic"}, {Ease::EaseInOutElastic, 31, "EaseInOutElastic"},
};
// A curve added to the enumeration without a row here stops the build, as long as the count is
// kept up.
static_assert(std::size(kAll) == kEaseCount);

TEST(Ease, NumbersAndNamesMatchTheStoredData) {
    for (const auto& c : kAll) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.ease), c.number);
        EXPECT_STREQ(EaseName(c.ease), c.name);
        // Starts as a valid curve, so the comparison below shows that the call really wrote its
        // result; only the Linear row could not tell.
        Ease loaded = Ease::Linear;
        ASSERT_TRUE(EaseFromInt(c.number, &loaded));
        EXPECT_EQ(loaded, c.ease);
    }
    EXPECT_EQ(kDefaultEase, Ease::EaseOutQuad);
}

TEST(Ease, NumbersOutsideTheEnumerationAreRefused) {
    // 31 is the last number in use, so -1 and 32 are the nearest ones on either side; the extremes
    // catch a check that wraps around.
    for (int bad : {-1, 32, 33, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        // A refused number must leave the caller's value alone, so it begins as something
        // recognizable.
        Ease untouched = Ease::Spring;
        EXPECT_FALSE(EaseFromInt(bad, &untouched));
        EXPECT_EQ(untouched, Ease::Spring);
    }
    EXPECT_STREQ(EaseName(static_cast<Ease>(32)), "Unknown");
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const auto& c : kAll) {
        SCOPED_TRACE(c.name);
        // Compared exactly, without a tolerance: a tween that finishes must land on its target and
        // not a rounding error beside it.
        EXPECT_EQ(Evaluate(c.ease, 0.f), 0.f);
        EXPECT_EQ(Evaluate(c.ease, 1.f), 1.f);
        // Outside 0..1 the ends hold; NaN counts as the start.
        EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.f);
        EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.f);
        EXPECT_EQ(Evaluate(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.f);
    }
}

// Jumps show up as a large step between close samples: at the ends (a formula that does not
// itself meet 0 or 1 there), at the middle of in-out curves and between bounces. The bounds
// leave room for the circle curves, which are continuous but rise vertically at one end.
TEST(Ease, EveryCurveIsContinuous) {
    // Steps of 1/20000 = 0.00005. A circle curve rises there by about the square root of 2 *
    // 0.00005, which is 0.01 and stays below the bound of 0.015.
    constexpr int kSamples = 20000;
    for (const auto& c : kAll) {
        SCOPED_TRACE(c.name);
        // The same estimate this close to the end gives the square root of 0.0000002, about
        // 0.00045, within 0.0007. A formula that misses 0 by a thousandth would fail, even though
        // the exact end is right.
        EXPECT_NEAR(Evaluate(c.ease, 1e-7f), 0.f, 7e-4f);
        EXPECT_NEAR(Evaluate(c.ease, 1.f - 1e-7f), 1.f, 7e-4f);
        float prev = Evaluate(c.ease, 0.f);
        float worst = 0.f, worstAt = 0.f;
        for (int i = 1; i <= kSamples; ++i) {
            float t = static_cast<float>(i) / kSamples;
            float v = Evaluate(c.ease, t);
            // Keeps the place along with the size of the largest step, so that a failure names the
            // t where the curve jumps.
            if (std::fabs(v - prev) > worst) { worst = std::fabs(v - prev); worstAt = t; }
            prev = v;
        }
        EXPECT_LT(worst, 0.015f) << "at t = " << worstAt;
    }
}

// Points that can be worked out by hand. The in-out cubic at 0.75 is 1 - 4 * 0.25^3 = 0.9375. The
// exponential at 0.5 is (2^5 - 1) / (2^10 - 1) = 31/1023, scaled so that it meets 0 and 1 exactly.
// The in-circle at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
TEST(Ease, KnownValues) {
    const float kPi = 3.14159265f;
    struct Case {
        Ease ease;
        float t;
        float expected;
    } cases[] = {
        {Ease::EaseOutQuad, 0.5f, 0.75f},
        {Ease::EaseInQuad, 0.5f, 0.25f},
        {Ease::EaseInOutQuad, 0.25f, 0.125f},
        {Ease::EaseInCubic, 0.5f, 0.125f},
        {Ease::EaseOutCubic, 0.5f, 0.875f},
        {Ease::EaseInOutCubic, 0.25f, 0.0625f},
        {Ease::EaseInOutCubic, 0.75f, 0.9375f},
        {Ease::EaseInQuart, 0.5f, 0.0625f},
        {Ease::EaseInOutQuart, 0.25f, 0.03125f},
        {Ease::EaseInQuint, 0.5f, 0.03125f},
        {Ease::EaseOutQuint, 0.5f, 0.96875f},
        {Ease::EaseInSine, 0.5f, 1.f - std::cos(kPi / 4)},
        {Ease::EaseOutSine, 0.5f, std::sin(kPi / 4)},
        {Ease::EaseInOutSine, 0.25f, (1.f - std::cos(kPi / 4)) / 2},
        {Ease::EaseInExpo, 0.5f, 31.f / 1023.f},
        {Ease::EaseOutExpo, 0.5f, 1.f - 31.f / 1023.f},
        {Ease::EaseInCirc, 0.6f, 0.2f},
        {Ease::EaseOutCirc, 0.4f, 0.8f},
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::Linear, 0.77f, 0.77f},
        // The out-bounce lands at 1/2.75, then tops its three bounces at heights 1/4, 1/16, 1/64.
        {Ease::EaseOutBounce, 1.f / 2.75f, 1.f},
        {Ease::EaseOutBounce, 1.5f / 2.75f, 0.75f},
        {Ease::EaseOutBounce, 2.f / 2.75f, 1.f},
        {Ease::EaseOutBounce, 2.25f / 2.75f, 0.9375f},
        {Ease::EaseOutBounce, 2.625f / 2.75f, 0.984375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Turning the curve half a turn about (0.5, 0.5) must give the same curve, so the value at 0.9 is
// one minus the value at 0.1. Linear has this property too and is checked along with the rest.
TEST(Ease, InOutCurvesArePointSymmetricAboutTheMiddle) {
    const Ease inOut[] = {Ease::EaseInOutQuad,  Ease::EaseInOutCubic,  Ease::EaseInOutQuart, Ease::EaseInOutQuint,
                          Ease::EaseInOutSine,  Ease::EaseInOutExpo,   Ease::EaseInOutCirc,  Ease::EaseInOutBounce,
                          Ease::EaseInOutBack,  Ease::EaseInOutElastic, Ease::Linear};
    for (Ease e : inOut) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-6f);
        // Stops at 0.49, since the other half is reached through 1 - t and the middle is checked
        // above.
        for (int i = 1; i < 50; ++i) {
            float t = i / 100.f;
            EXPECT_NEAR(Evaluate(e, 1.f - t), 1.f - Evaluate(e, t), 1e-5f) << t;
        }
    }
}

TEST(Ease, OutCurvesMirrorTheirInCurves) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::EaseInQuad, Ease::EaseOutQuad},     {Ease::EaseInCubic, Ease::EaseOutCubic},
        {Ease::EaseInQuart, Ease::EaseOutQuart},   {Ease::EaseInQuint, Ease::EaseOutQuint},
        {Ease::EaseInSine, Ease::EaseOutSine},     {Ease::EaseInExpo, Ease::EaseOutExpo},
        {Ease::EaseInCirc, Ease::EaseOutCirc},     {Ease::EaseInBounce, Ease::EaseOutBounce},
        {Ease::EaseInBack, Ease::EaseOutBack},     {Ease::EaseInElastic, Ease::EaseOutElastic},
    };
    for (auto [in, out] : pairs) {
        SCOPED_TRACE(EaseName(in));
        // "In" starts slowly, "out" quickly; mirrored, each is the other.
        EXPECT_LT(Evaluate(in, 0.25f), 0.25f);
        EXPECT_GT(Evaluate(out, 0.25f), 0.25f);
        for (int i = 1; i < 100; ++i) {
            float t = i / 100.f;
            // The out curve is the in curve run backwards and upside down: for the quadratic at t
            // = 0.2, 1 - 0.8^2 = 0.36.
            EXPECT_NEAR(Evaluate(out, t), 1.f - Evaluate(in, 1.f - t), 1e-5f) << t;
        }
    }
}

struct Range {
    float lo, hi;
};
// Finds the lowest and highest of 10001 evenly spaced values. Both ends are included, so a curve
// that stays between 0 and 1 gives exactly those two as its range.
Range Sample(Ease e) {
    // Starts inside out, far beyond what a curve reaches, so the first sample replaces both
    // bounds.
    Range r{1e9f, -1e9f};
    for (int i = 0; i <= 10000; ++i) {
        float v = Evaluate(e, i / 10000.f);
        r.lo = std::min(r.lo, v);
        r.hi = std::max(r.hi, v);
    }
    return r;
}

// Leaves out the bounce, back, elastic and spring curves, which turn around on their way.
TEST(Ease, PlainCurvesRiseSteadilyInsideZeroToOne) {
    const Ease plain[] = {Ease::EaseInQuad,   Ease::EaseOutQuad,   Ease::EaseInOutQuad,  Ease::EaseInCubic,
                          Ease::EaseOutCubic, Ease::EaseInOutCubic, Ease::EaseInQuart,  Ease::EaseOutQuart,
                          Ease::EaseInOutQuart, Ease::EaseInQuint, Ease::EaseOutQuint,   Ease::EaseInOutQuint,
                          Ease::EaseInSine,   Ease::EaseOutSine,   Ease::EaseInOutSine,  Ease::EaseInExpo,
                          Ease::EaseOutExpo,  Ease::EaseInOutExpo, Ease::EaseInCirc,     Ease::EaseOutCirc,
                          Ease::EaseInOutCirc, Ease::Linear};
    for (Ease e : plain) {
        SCOPED_TRACE(EaseName(e));
        float prev = 0.f;
        for (int i = 1; i <= 1000; ++i) {
            float v = Evaluate(e, i / 1000.f);
            // Equal neighbours are allowed, as flat stretches can round to the same value. The
            // assertion ends the test at the first fall, where a curve going wrong would otherwise
            // report hundreds.
            ASSERT_GE(v, prev) << "falls at t = " << i / 1000.f;
            prev = v;
        }
        Range r = Sample(e);
        EXPECT_GE(r.lo, 0.f);
        EXPECT_LE(r.hi, 1.f);
    }
}

TEST(Ease, BouncesStayBetweenFloorAndTop) {
    for (Ease e : {Ease::EaseOutBounce, Ease::EaseInBounce, Ease::EaseInOutBounce}) {
        SCOPED_TRACE(EaseName(e));
        Range r = Sample(e);
        EXPECT_GE(r.lo, 0.f);
        EXPECT_LE(r.hi, 1.f);
    }
    // Three bounces after the landing: the value turns from falling to rising three times.
    int tops = 0;
    float prev = Evaluate(Ease::EaseOutBounce, 0.f);
    bool falling = false;
    for (int i = 1; i <= 100000; ++i) {
        float v = Evaluate(Ease::EaseOutBounce, i / 100000.f);
        // Two equal samples at a turning point change neither the flag nor the count, so a flat
        // bottom is still counted once.
        if (v < prev) falling = true;
        // Clearing the flag makes a whole rise count once, however many samples it spans.
        if (v > prev && falling) { ++tops; falling = false; }
        prev = v;
    }
    EXPECT_EQ(tops, 3);
}

TEST(Ease, OvershootingCurvesOvershootByTheirAmount) {
    struct Case {
        Ease ease;
        // Each extreme is held between two bounds, so a curve that overshoots too little fails as
        // well as one that overshoots too much. Where both bounds are equal, as 0 and 0 or 1 and
        // 1, the curve must not pass that end at all.
        float minLo, maxLo;  // bounds for the lowest value
        float minHi, maxHi;  // bounds for the highest value
    } cases[] = {
        // Back curves dip (or overshoot) by a tenth.
        {Ease::EaseInBack, -0.102f, -0.098f, 1.f, 1.f},
        {Ease::EaseOutBack, 0.f, 0.f, 1.098f, 1.102f},
        {Ease::EaseInOutBack, -0.102f, -0.098f, 1.098f, 1.102f},
        // Elastic swings far, the spring softly.
        {Ease::EaseOutElastic, 0.f, 0.f, 1.25f, 1.45f},
        {Ease::EaseInElastic, -0.45f, -0.25f, 1.f, 1.f},
        {Ease::EaseInOutElastic, -0.25f, -0.1f, 1.1f, 1.25f},
        {Ease::Spring, 0.f, 0.f, 1.05f, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        Range r = Sample(c.ease);
        EXPECT_GE(r.lo, c.minLo);
        EXPECT_LE(r.lo, c.maxLo);
        EXPECT_GE(r.hi, c.minHi);
        EXPECT_LE(r.hi, c.maxHi);
    }
}

}  // namespace
}  // namespace platform
