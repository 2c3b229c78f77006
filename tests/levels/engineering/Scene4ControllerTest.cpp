/*
 * Plays the shipped level by itself: each test loads its own copy, sends the controller scene
 * events by hand and steps frames until the view, the cart or the result panel shows the effect. A
 * finished building starts two camera zooms and then the ride, so tests of the ride go through
 * StartRide first. Collisions and the finish arrive as events too, and the outcome is read from
 * the panel's message text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/DropZoneHandler.h"
#include "levels/engineering/CartRig.h"
#include "platform/render/Camera.h"

using levels::engineering::Scene4Controller;

namespace {

// The shipped level, opened by itself.
struct Level : CartRig {
    Level() : CartRig("Scene4") {}
    Scene4Controller& ctrl() const { return Get<Scene4Controller>("SceneScripts"); }
    levels::engineering::MoveTrackMulti& ride() const { return *ctrl().moving; }
    flow::EndPanelBounceIn& panel() const { return *ctrl().endPanel; }
    std::string& message() const { return panel().tmpMessage->text; }
    // Building done: the view changes and the ride begins.
    void StartRide(bool fastened = true) {
        // Overwrites what an earlier spanner event left, so the caller alone decides whether the
        // wheels hold; it has to be set before the ride begins.
        ctrl().wheelsOnTight = fastened;
        // The wait is bounded by the clock's absolute reading, not by time since this call, and
        // gives up silently, so callers that depend on the ride should check moving.
        ctrl().SceneEvent("DroppedAll", "CartZone");
        while (!ride().moving && e->time().time < 10) Frame();
    }
};

TEST(Scene4, TheBuildingViewThenBothZoomsThenTheRideInThatOrder) {
    Level lv;
    ASSERT_FALSE(lv.load->failed()) << lv.load->error();
    auto& c = lv.ctrl();
    EXPECT_EQ(c.manager, nullptr);
    EXPECT_TRUE(lv.Obj("Sun")->activeInHierarchy());
    EXPECT_FALSE(c.driveCarRoot->activeSelf());
    EXPECT_TRUE(c.assembleCarRoot->activeSelf());
    EXPECT_TRUE(c.assembleCamera->object().activeInHierarchy());
    EXPECT_TRUE(c.drivingCamera->object().activeSelf());
    EXPECT_TRUE(c.assembleCarPanel->activeSelf());
    lv.Run(1);
    EXPECT_FALSE(lv.ride().moving);

    const float startFov = c.assembleCamera->fieldOfView;
    EXPECT_FALSE(c.SceneEvent("DroppedAll", "CartZone"));
    EXPECT_FALSE(c.assembleCarPanel->activeSelf());
    std::vector<float> in, out;
    while (!lv.ride().moving && lv.e->time().time < 10) {
        // Sampled before the step, so each value is what the previous frame left; the first is
        // what the event itself left, already one degree down with no frame run yet.
        if (c.assembleCarRoot->activeSelf()) in.push_back(c.assembleCamera->fieldOfView);
        else out.push_back(c.drivingCamera->fieldOfView);
        lv.Frame();
    }
    ASSERT_TRUE(lv.ride().moving);
    // One degree a frame down to 1, then from 1 up to exactly 61; the ride begins after.
    // One degree a frame down to 1 (the event came between frames, so the first value holds
    // one frame more), then 1 and at once up, a degree a frame, to exactly 61.
    ASSERT_GT(in.size(), 2u);
    EXPECT_EQ(in.front(), startFov - 1);
    if (in[0] == in[1]) in.erase(in.begin());
    // From startFov - 1 down to 1 there are startFov - 1 whole values: a view of 60 would give 59,
    // 58 ... 1, which is 59 samples, once the doubled first value is gone.
    ASSERT_EQ(in.size(), static_cast<size_t>(startFov - 1));
    for (size_t i = 1; i < in.size(); ++i) EXPECT_FLOAT_EQ(in[i - 1] - in[i], 1) << i;
    EXPECT_LE(c.assembleCamera->fieldOfView, 1.0001f);
    EXPECT_GT(c.assembleCamera->fieldOfView, 0);
    // The driving camera's 1 is never sampled, since it is raised within the frame that switches
    // views. Index 0 therefore holds 2 and index 59 holds 61, and the ride begins only in the
    // frame after 61 was seen.
    ASSERT_EQ(out.size(), 60u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], static_cast<float>(i + 2)) << i;
    EXPECT_FLOAT_EQ(c.drivingCamera->fieldOfView, 61);
    EXPECT_FALSE(c.assembleCarRoot->activeSelf());
    EXPECT_FALSE(c.assembleCamera->object().activeSelf());
    EXPECT_TRUE(c.driveCarRoot->activeSelf());
    EXPECT_EQ(lv.ride().sMoveIndex, 1);

    // A second report of the finished building begins no second ride.
    c.SceneEvent("DroppedAll", "CartZone");
    lv.Run(2);
    EXPECT_EQ(lv.ride().sMoveIndex, 1);
    EXPECT_TRUE(c.driveCarRoot->activeSelf());
}

TEST(Scene4, TheSpannerFastensTheWheelsOnlyOnceTwoPartsAreInPlace) {
    struct Case {
        int partsInPlace;
        bool fastened;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {-1, false}};  // -1: never dropped
    for (const Case& k : cases) {
        SCOPED_TRACE(k.partsInPlace);
        Level lv;
        ASSERT_FALSE(lv.load->failed()) << lv.load->error();
        auto& c = lv.ctrl();
        const std::string ownFail = lv.panel().failText;
        if (k.partsInPlace >= 0) {
            // Sets the drop count directly instead of dragging parts; it must be in place before
            // DroppedBad arrives, as the count at that moment decides.
            c.dropZone->order = k.partsInPlace;
            EXPECT_FALSE(c.SceneEvent("DroppedBad", "CartZone"));
        }
        c.dropZone->order = 2;  // later drops do not bring an early spanner back
        EXPECT_EQ(c.wheelsOnTight, k.fastened);
        const float cameraX = lv.ride().cameraOffSet.x;
        lv.StartRide(c.wheelsOnTight);
        const double rideStart = lv.e->time().time;
        // Covers the 0.25 s before the wheels come off and the 1 s camera move after it, 1.25 s
        // together, so the camera offset has settled.
        lv.Run(1.5);
        auto& wheel = *lv.ctrl().crash->goWheelsLeftFront;
        if (k.fastened) {
            EXPECT_EQ(lv.panel().failText, ownFail);
            EXPECT_TRUE(lv.ride().canSteer);
            EXPECT_FLOAT_EQ(lv.ride().cameraOffSet.x, cameraX);
            // The fitted place is -0.45 and a lost wheel travels outwards to -0.6, so the -0.55
            // used below lies clearly between the two.
            EXPECT_NEAR(wheel.localPosition().x, -0.45f, 1e-4);
        } else {
            EXPECT_EQ(lv.panel().failText, "Lose Wheels!");
            EXPECT_FALSE(lv.ride().canSteer);
            EXPECT_LT(wheel.localPosition().x, -0.55f);
            EXPECT_NEAR(lv.ride().cameraOffSet.x, cameraX + 5, 1e-4);
        }
        EXPECT_LT(lv.e->time().time - rideStart, 2);
        EXPECT_TRUE(lv.ride().moving);
    }
}

TEST(Scene4, OnlyARockEndsTheRaceAndTheLostPanelComesAQuarterPastASecondLater) {
    Level lv;
    ASSERT_FALSE(lv.load->failed()) << lv.load->error();
    auto& c = lv.ctrl();
    lv.StartRide();
    lv.Run(0.5);
    // The tag must match exactly: a lower-case first letter or a trailing blank is enough to make
    // the hit harmless.
    for (const char* tag : {"Hay", "Fence", "Player", "rock", "Rock ", ""}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(c.SceneEvent("Collided", tag));
        lv.Run(0.1);
        EXPECT_TRUE(lv.ride().moving);
        EXPECT_FALSE(c.decided());
    }
    for (const char* other : {"collided", "Finish", "DroppedOne"}) EXPECT_FALSE(c.SceneEvent(other, "Rock"));
    EXPECT_TRUE(lv.ride().moving);

    const double hit = lv.e->time().time;
    EXPECT_TRUE(c.SceneEvent("Collided", "Rock"));
    EXPECT_FALSE(lv.ride().moving);
    platform::Vec3 stopped = lv.ride().goPlayerObject->position();
    double asked = -1;
    while (lv.e->time().time < hit + 3) {
        // Taken before the step, so the panel is dated by the clock at which its frame began.
        double frameTime = lv.e->time().time;
        lv.Frame();
        if (asked < 0 && lv.message() == lv.panel().failText) asked = frameTime;
    }
    ASSERT_GE(asked, 0);
    EXPECT_GE(asked, hit + 1.25 - 1e-4);
    EXPECT_LT(asked, hit + 1.25 + CartRig::kDt);
    EXPECT_EQ(lv.message(), "Crash! Try again?");
    EXPECT_EQ(lv.ride().goPlayerObject->position(), stopped);
    EXPECT_TRUE(lv.panel().goRetryButton->activeSelf());
}

TEST(Scene4, TheFirstOfARockAndTheFinishDecidesTheRunAndLaterOnesAreIgnored) {
    struct Case {
        const char* name;
        std::vector<const char*> events;  // a second apart, from the ride's first second
        bool won;
    };
    const Case cases[] = {
        {"rock, rock, finish, rock", {"Rock", "Rock", "Finished", "Rock"}, false},
        {"finish, rock, finish", {"Finished", "Rock", "Finished"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Level lv;
        ASSERT_FALSE(lv.load->failed()) << lv.load->error();
        auto& c = lv.ctrl();
        lv.StartRide();
        lv.Run(1);
        int asks = 0;
        std::string shown;
        for (const char* ev : k.events) {
            if (std::string(ev) == "Rock") c.SceneEvent("Collided", "Rock");
            else c.SceneEvent("Finished", "");
            // The lost panel comes 1.25 s after the rock, so its message falls into the second
            // after the next event; the count therefore runs on across events.
            for (int f = 0; f < 60; ++f) {
                lv.Frame();
                // Clear each message shown, so that a second ask for the panel shows too.
                if (!lv.message().empty()) {
                    ++asks;
                    shown = lv.message();
                    lv.message().clear();
                }
            }
        }
        // In the won case the finish is then 8 s back, three events of 1 s and these 5, well past
        // the panel's departure.
        lv.Run(5);
        if (!lv.message().empty()) ++asks;
        EXPECT_TRUE(c.decided());
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(shown, k.won ? lv.panel().successText : lv.panel().failText);
        // A won panel slides away 4 s after the finish; a lost one stays for the retry.
        float y = lv.panel().goPanel->position().y;
        if (k.won) EXPECT_NEAR(y, 1900, 0.01);
        else EXPECT_LT(y, 1000);
        if (!k.won) {
            EXPECT_FALSE(lv.ride().moving);
        }
        EXPECT_EQ(lv.e->sceneCount(), 1u);
    }
}

TEST(Scene4, ARockBeforeTheRideIsSetUpLosesAndStartsNoRide) {
    Level lv;
    ASSERT_FALSE(lv.load->failed()) << lv.load->error();
    auto& c = lv.ctrl();
    c.SceneEvent("DroppedAll", "CartZone");
    // Short enough to stop within the zooms, while the ride has not been set up.
    lv.Run(0.2);
    EXPECT_TRUE(c.SceneEvent("Collided", "Rock"));
    lv.Run(3);
    EXPECT_FALSE(lv.ride().moving);
    EXPECT_EQ(lv.ride().sMoveIndex, 0);
    // The zooms run on to the driving view after the loss; only the start of the ride is withheld.
    EXPECT_TRUE(c.driveCarRoot->activeSelf());
    EXPECT_EQ(lv.message(), lv.panel().failText);
    // Nor does the loss go away with a finish.
    c.SceneEvent("Finished", "");
    lv.Run(1);
    EXPECT_EQ(lv.message(), lv.panel().failText);
}

}  // namespace
