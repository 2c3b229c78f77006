/*
 * Pins down the rotation and projection conventions the rest of the code relies on: left-handed
 * axes, angles in degrees, and the order of Euler turns. Most cases rotate a vector and compare
 * the result, because different quaternions or angles can stand for the same rotation. The last
 * one covers the clip range and the inverse of a matrix.
 */
#include <gtest/gtest.h>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"

using namespace platform;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Quat, AxesFollowTheLeftHandedConvention) {
    // +Y turns +Z (forward) towards +X (right); +X turns forward down; +Z turns right up.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), {0, -1, 0});
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), {0, 1, 0});
}

TEST(Quat, EulerAppliesZThenXThenY) {
    Quat q = Quat::Euler(30, 40, 50);
    // In a product the rightmost rotation acts first, so this reads Z, then X, then Y.
    Quat manual = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) * Quat::AngleAxis(50, Vec3::Forward());
    Vec3 v{0.3f, -0.7f, 0.2f};
    ExpectNear(q * v, manual * v);
}

TEST(Quat, EulerRoundTripsIntoZeroTo360) {
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},   {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},     {{0, 370, 0}, {0, 10, 0}},      {{45, 180, -45}, {45, 180, 315}},
        {{80, 300, 10}, {80, 300, 10}},
    };
    for (const auto& c : cases) {
        Vec3 e = Quat::Euler(c.in).ToEuler();
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectNear(e, c.out, 2e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            // The range is half open: a full turn has to come back as 0, not 360.
            EXPECT_LT(e[i], 360.f);
        }
    }
}

// With pitch at 90 degrees, yaw and roll turn about the same axis and the angles are no longer
// unique. So the test compares the rotation's effect, not the three angles.
TEST(Quat, GimbalLockStillGivesTheSameRotation) {
    Quat q = Quat::Euler(90, 30, 20);
    Vec3 v{0.1f, 0.5f, 0.9f};
    ExpectNear(Quat::Euler(q.ToEuler()) * v, q * v);
}

TEST(Quat, SlerpTakesTheShorterArc) {
    Quat a = Quat::Euler(0, 350, 0), b = Quat::Euler(0, 10, 0);
    for (float t = 0; t <= 1.f; t += 0.1f) {
        float y = Quat::Slerp(a, b, t).ToEuler().y;
        // From 350 to 10 the short way is 20 degrees through 0, so y is near either end of the
        // range; the long way would pass 180.
        EXPECT_TRUE(y >= 349.9f || y <= 10.1f) << "t " << t << " y " << y;
    }
}

TEST(Mat4, PerspectiveMapsNearAndFarToClipRange) {
    Mat4 p = Mat4::Perspective(60, 16.f / 9.f, 0.1f, 100.f);
    // Depth runs from -1 at the near plane to 1 at the far plane, with points in front at positive
    // z.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.1f}).z, -1.f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100.f}).z, 1.f, 1e-4f);
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
    ExpectNear((m * m.Inverse()).MultiplyPoint3x4({4, 5, 6}), {4, 5, 6});
}
