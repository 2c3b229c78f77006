/*
 * Arms the wheel loss on the small test course with SetCrash and follows the cart frame by frame,
 * checking when steering ends, when the sparks start and stop, and where wheels, body and camera
 * settle. Times are measured from two marks: the arming, and the first frame on which canSteer is
 * false. A second test runs the course unarmed and expects wheels, sparks, steering and camera
 * offset to stay as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "levels/engineering/CartRig.h"
#include "platform/render/ParticleEffect.h"

using platform::SceneObject;
using platform::Vec3;

namespace {

// Brings Euler angles into -180..180, so that a slew read as 330 compares as -30; both ends are
// left as they are.
float Wrap180(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

TEST(WheelLoss, AQuarterSecondIntoTheRideTheWheelsComeOffWithSparksAndTheCameraClosesIn) {
    CartRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& m = rig.track();
    auto& crash = rig.crash();
    // Legs long enough that the cart is still riding when the checks at the end run.
    m.movePositionTimes = {20, 20, 20};
    m.SetUpMove();
    rig.Run(0.3);
    // A steer held as the wheels come off.
    rig.Down({640, 300});
    rig.Glide({340, 300}, 10);
    ASSERT_FLOAT_EQ(m.movingLR, m.kDrift);

    const double armed = rig.e->time().time;
    crash.SetCrash();
    EXPECT_TRUE(crash.willCrash);
    EXPECT_NEAR(crash.crashTime, armed + 0.25, 1e-4);
    double started = -1, sparksOn = -1, sparksOff = -1;
    SceneObject* spark = crash.goSparks[0];
    auto* sparkFx = spark->GetComponent<platform::ParticleEffect>();
    float offsetAtHalf = 0;
    while (rig.e->time().time < armed + 3.2) {
        double frameTime = rig.e->time().time;
        rig.Frame();
        if (started < 0 && !m.canSteer) started = frameTime;
        if (sparksOn < 0 && spark->activeSelf()) sparksOn = frameTime;
        if (sparksOn >= 0 && sparksOff < 0 && !sparkFx->isEmitting()) sparksOff = frameTime;
        // Zero can stand for "not yet sampled" because the offset runs from -18 to -13.
        if (started >= 0 && offsetAtHalf == 0 && frameTime >= started + 0.5) offsetAtHalf = m.cameraOffSet.x;
    }
    // The first frame past the armed time.
    ASSERT_GE(started, 0);
    EXPECT_GT(started, armed + 0.25);
    EXPECT_LE(started, armed + 0.25 + CartRig::kDt + 1e-6);
    EXPECT_FALSE(crash.willCrash);
    EXPECT_NEAR(sparksOn - started, 0.25, CartRig::kDt + 1e-6);
    // Only the emission stops; the spark objects stay active, which the loop below checks.
    EXPECT_NEAR(sparksOff - started, 1.55, 2 * CartRig::kDt);
    for (SceneObject* s : crash.goSparks) EXPECT_TRUE(s->activeSelf());

    // Steering is gone for good: the held finger no longer drifts the cart, and it heads straight.
    EXPECT_FLOAT_EQ(m.movingLR, 0);
    EXPECT_NEAR(rig.yaw(), 0, 0.05);
    EXPECT_TRUE(m.moving);
    // The camera came 5 units closer along X over 1 s.
    EXPECT_NEAR(offsetAtHalf, -18 + 2.5, 0.2);
    EXPECT_FLOAT_EQ(m.cameraOffSet.x, -13);
    EXPECT_NEAR(m.goCamera->position().x, rig.cart().position().x - 13, 1e-3);

    // Wheels out and flat at height 0.1, the body down and slewed round.
    struct Wheel {
        SceneObject* o;
        float x, rollZ;
    };
    const Wheel wheels[] = {{crash.goWheelsLeftFront, -0.6f, 90},
                            {crash.goWheelsLeftBack, -0.6f, 90},
                            {crash.goWheelsRightFront, 0.6f, -90},
                            {crash.goWheelsRightBack, 0.6f, -90}};
    for (const Wheel& w : wheels) {
        SCOPED_TRACE(w.o->name());
        EXPECT_NEAR(w.o->localPosition().x, w.x, 1e-3);
        EXPECT_NEAR(w.o->localPosition().y, 0.1f, 1e-3);
        EXPECT_NEAR(Wrap180(w.o->localEulerAngles().z), w.rollZ, 0.05);
    }
    EXPECT_NEAR(crash.goBody->localPosition().y, 0.36f, 1e-3);
    EXPECT_NEAR(Wrap180(crash.goBody->localEulerAngles().y), -30, 0.05);
    // Ends the touch held since before the loss, which had to stay down for the drift check to
    // mean anything.
    rig.Up();
}

TEST(WheelLoss, NothingHappensUntilTheCrashIsArmed) {
    CartRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& crash = rig.crash();
    rig.track().SetUpMove();
    Vec3 wheel = crash.goWheelsLeftFront->localPosition();
    // Well past the 0.25 s delay, so a crash that armed itself at the start would have shown by
    // now.
    rig.Run(2);
    EXPECT_TRUE(rig.track().canSteer);
    EXPECT_EQ(crash.goWheelsLeftFront->localPosition(), wheel);
    EXPECT_FALSE(crash.goSparks[0]->activeSelf());
    EXPECT_FLOAT_EQ(rig.track().cameraOffSet.x, -18);
}

}  // namespace
