/*
 * Feeds finger and mouse events in by hand and checks what is reported after the BeginFrame that
 * follows them. Events may pile up between two frames, so the tests look at both the phase order
 * and what a frame does with several at once.
 */
#include <gtest/gtest.h>

#include "platform/services/Input.h"

using namespace platform;

TEST(Input, AFingerGoesThroughItsPhasesOneFrameEach) {
    Input in;
    in.FingerDown(0, {10, 10});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.FingerMove(0, {15, 10});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the move since the last frame: 15 - 10 = 5 across, 0 down.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{5, 0}));
    in.FingerUp(0, {15, 10});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, APressAndReleaseInOneFrameAreSeenOnTwoFrames) {
    Input in;
    in.FingerDown(0, {1, 1});
    in.FingerUp(0, {1, 1});
    in.MouseDown({2, 2});
    in.MouseUp({2, 2});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.MouseWentDown());
    EXPECT_TRUE(in.MouseHeld());
    EXPECT_FALSE(in.MouseWentUp());
    // No new event comes before this frame; it delivers the release held over from the last one.
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(in.MouseWentDown());
    EXPECT_TRUE(in.MouseWentUp());
    EXPECT_FALSE(in.MouseHeld());
}
