#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "levels/rafting/RaftRig.h"

using platform::Vec2;

namespace {

struct Leg {
    Vec2 by;     // pixels
    int frames;  // to glide it
};

struct Steer {
    float driftPerStep;  // along z, while the finger is held
    float yaw;           // degrees from the starting heading, once turned
};

// Holds the finger still and measures the raft's sideways drift per physics step and its heading.
Steer Measure(RaftRig& rig) {
    rig.Run(0.5);  // the 0.4 s turn has ended
    float z0 = rig.raft().position().z;
    uint64_t s0 = rig.steps();
    rig.Run(0.5);
    float z1 = rig.raft().position().z;
    uint64_t s1 = rig.steps();
    EXPECT_GT(s1, s0);
    return {(z1 - z0) / static_cast<float>(s1 - s0), rig.yaw()};
}

TEST(RaftSteering, StrokesTurnAndDriftTheRaftWhileTheFingerIsDown) {
    // At 1280 px wide a stroke must be longer than 213 px; its length is counted from the
    // frame its direction is first seen (the first moving frame of a fresh stroke).
    struct Case {
        const char* name;
        std::vector<Leg> legs;
        Steer held;
    };
    const float d = levels::rafting::MoveTrack::kDrift;
    const Case cases[] = {
        {"left, exactly at the threshold", {{{-1, 0}, 1}, {{-213, 0}, 15}}, {0, 0}},
        {"left, one pixel past it", {{{-1, 0}, 1}, {{-214, 0}, 15}}, {-d, -10}},
        {"left, short", {{{-150, 0}, 10}}, {0, 0}},
        {"left, long", {{{-300, 0}, 15}}, {-d, -10}},
        {"right, long", {{{300, 0}, 15}}, {d, 10}},
        {"left and on further left", {{{-300, 0}, 15}, {{-300, 0}, 15}}, {-d, -10}},
        {"left, then back right less than the threshold from the turn", {{{-300, 0}, 15}, {{200, 0}, 10}}, {-d, -10}},
        {"left, then back right past the threshold from the turn", {{{-300, 0}, 15}, {{260, 0}, 13}}, {d, 10}},
        {"up and down after a left steer keep it", {{{-300, 0}, 15}, {{0, 300}, 15}, {{0, -300}, 15}}, {-d, -10}},
        {"up alone", {{{0, 300}, 15}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaftRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        ASSERT_FLOAT_EQ(rig.track().minSwipeDistance, 213);
        rig.Run(0.2);
        rig.Down({640, 300});
        for (const Leg& l : c.legs) rig.Glide(rig.finger() + l.by, l.frames);

        Steer held = Measure(rig);
        EXPECT_NEAR(held.driftPerStep, c.held.driftPerStep, 1e-4);
        EXPECT_NEAR(held.yaw, c.held.yaw, 0.05);

        // Lifting the finger stops the drift and turns the raft back. The return is asked for
        // again on every frame without a stroke, so it eases in ever smaller steps.
        rig.Up();
        Steer lifted = Measure(rig);
        EXPECT_NEAR(lifted.driftPerStep, 0, 1e-4);
        EXPECT_LT(std::fabs(lifted.yaw), 1.0);
        rig.Run(2.0);
        EXPECT_NEAR(rig.yaw(), 0, 0.05);
        // Downstream all along, whatever the finger did.
        EXPECT_LT(rig.raft().position().x, -5);
    }
}

TEST(RaftSteering, StrokesStillTurnTheRaftAfterItStoppedButNoLongerMoveIt) {
    RaftRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    rig.Run(0.5);
    rig.track().Collided();
    rig.Run(0.1);
    platform::Vec3 stopped = rig.raft().position();
    rig.Down({640, 300});
    rig.Glide({340, 300}, 15);
    rig.Run(0.6);
    EXPECT_NEAR(rig.yaw(), -10, 0.05);
    EXPECT_EQ(rig.raft().position(), stopped);
}

}  // namespace
