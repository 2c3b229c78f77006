/*
 * Drives the swipe counter and the tap component with scripted pointer input in a headless engine
 * and checks the scene events they send. Small step values describe presses, glides, lifts and
 * waits; a player turns them into rig calls that each run engine frames, while the rig's recorder
 * notes every event with its frame number. The tests then compare event counts, frames and the
 * counter's own fields. Expected results depend on how far a glide moves per frame, so changing a
 * frame count can change a result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputRig.h"
#include "input/SwipeLeftRight.h"
#include "input/SwipeTap.h"
#include "platform/render/Camera.h"
#include "platform/scenefile/SceneFileLoader.h"

using bttest::InputRig;
using input::SwipeLeftRight;
using platform::Vec2;

namespace {

struct Step {
    enum Op { Down, Glide, Up, Idle } op;
    Vec2 by{};   // Down: where; Glide: how far
    int frames = 1;
};
// The default is the middle of a 1280 by 720 screen. Glides start from there and may run off the
// screen, as the one of 2400 pixels does.
Step Press(Vec2 at = {640, 360}) { return {Step::Down, at, 1}; }
Step Move(float dx, float dy, int frames) { return {Step::Glide, {dx, dy}, frames}; }
Step Lift() { return {Step::Up, {}, 1}; }
Step Wait(int frames) { return {Step::Idle, {}, frames}; }

// A press or a lift takes one engine frame, a glide or a wait as many as it names. Nothing is
// released at the end, so a script without a lift leaves the pointer held for the next call.
void Play(InputRig& rig, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.op) {
            case Step::Down: rig.Down(s.by); break;
            case Step::Glide: rig.Glide(s.by, s.frames); break;
            case Step::Up: rig.Up(); break;
            case Step::Idle: rig.Frames(s.frames); break;
        }
    }
}

// The fields are set before the first frame runs, so they are in place when the component starts.
// The swipe distance is ready to read on return.
SwipeLeftRight* AddCounter(InputRig& rig, int minSwipes) {
    platform::SceneObject* cam = rig.e->CreateObject("Main Camera");
    auto* camera = cam->AddComponent<platform::Camera>();
    auto* s = rig.e->CreateObject("Drill")->AddComponent<SwipeLeftRight>();
    s->minSwipes = minSwipes;
    s->camera = camera;
    rig.Frame();  // starts
    return s;
}

// At 1280 pixels wide a swipe must travel more than 320 pixels from where its direction was
// first seen; a glide of 400 over 10 frames is seen at +40 and counted on its last frame.
TEST(SwipeLeftRight, CountsOncePerChangeOfDirectionAndCancelsShortRuns) {
    // started and cancelled count events over the whole script, while swipes is the counter's
    // field at the end. They differ after a cancelled run: two swipes and a release give 2
    // started, 1 cancelled and 0 swipes.
    struct Case {
        const char* name;
        int minSwipes;
        bool mouse;
        std::vector<Step> steps;
        int started, cancelled, swipes;
        bool completed;
    };
    // Completion takes more swipes than minSwipes: four for 3, one for 0. A release cancels a run
    // that has some swipes but fewer than minSwipes, so three of 3 survive it and none at all
    // sends no cancel. The direction outlives the release, which is why a second press the same
    // way adds no new swipe.
    const Case cases[] = {
        {"three swipes and a release keep the count", 3, false,
         {Press(), Move(400, 0, 10), Move(-400, 0, 10), Move(400, 0, 10), Lift(), Wait(5)}, 3, 0, 3, false},
        {"the same with the mouse", 3, true,
         {Press(), Move(400, 0, 10), Move(-400, 0, 10), Move(400, 0, 10), Lift(), Wait(5)}, 3, 0, 3, false},
        {"two swipes and a release cancel the run", 3, false,
         {Press(), Move(400, 0, 10), Move(-400, 0, 10), Lift(), Wait(5)}, 2, 1, 0, false},
        {"four swipes complete a run of three", 3, false,
         {Press(), Move(400, 0, 10), Move(-400, 0, 10), Move(400, 0, 10), Move(-400, 0, 10)}, 4, 0, 4, true},
        {"the fourth swipe may come after a release", 3, false,
         {Press(), Move(400, 0, 10), Move(-400, 0, 10), Move(400, 0, 10), Lift(), Wait(3), Press(), Move(-400, 0, 10)},
         4, 0, 4, true},
        {"a long stroke one way counts once", 3, false, {Press(), Move(2400, 0, 60)}, 1, 0, 1, false},
        {"short back and forth strokes never count", 1, false,
         {Press(), Move(300, 0, 10), Move(-300, 0, 10), Move(300, 0, 10), Lift()}, 0, 0, 0, false},
        {"exactly the distance does not count", 0, false, {Press(), Move(-1, 0, 1), Move(-320, 0, 16)}, 0, 0, 0, false},
        {"one pixel past it does", 0, false, {Press(), Move(-1, 0, 1), Move(-321, 0, 16)}, 1, 0, 1, true},
        {"vertical and still frames keep the swipe in progress", 3, false,
         {Press(), Move(200, 0, 10), Move(0, 300, 10), Wait(5), Move(0, -300, 10), Move(200, 0, 10)}, 1, 0, 1, false},
        {"a press that goes on the way of a counted swipe counts nothing more", 3, false,
         {Press(), Move(400, 0, 10), Lift(), Press(), Move(400, 0, 10)}, 1, 1, 0, false},
        {"a press that goes on the way of an uncounted swipe finishes it from the new point", 3, false,
         {Press(), Move(200, 0, 10), Lift(), Press(), Move(400, 0, 10)}, 1, 0, 1, false},
        {"a press and a still finger count nothing", 0, false, {Press(), Wait(10), Lift()}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        rig.mouse = c.mouse;
        SwipeLeftRight* s = AddCounter(rig, c.minSwipes);
        // The glide lengths in the table are worked out for this distance, so the rows mean
        // nothing if it differs.
        ASSERT_FLOAT_EQ(s->minSwipeDistance, 320);
        Play(rig, c.steps);
        EXPECT_EQ(rig.events->Count("SwipesStarted"), c.started);
        EXPECT_EQ(rig.events->Count("SwipesCancelled"), c.cancelled);
        // Only whether it completed is compared, because the event repeats every frame and its
        // number depends on the script's length.
        EXPECT_EQ(rig.events->Count("SwipesCompleted") > 0, c.completed);
        EXPECT_EQ(s->swipes, c.swipes);
        for (const auto& h : rig.events->heard) EXPECT_EQ(h.args, "");
    }
}

TEST(SwipeLeftRight, ReportsCompletionOnEveryFrameUntilSwitchedOff) {
    InputRig rig;
    SwipeLeftRight* s = AddCounter(rig, 1);
    // The second swipe is seen at -40 and has gone exactly the distance 8 frames later.
    Play(rig, {Press(), Move(400, 0, 10), Move(-40, 0, 1), Move(-320, 0, 8)});
    EXPECT_EQ(rig.events->Count("SwipesCompleted"), 0);
    rig.Glide({-40, 0}, 1);  // the second swipe is counted on this frame
    // The frame number has already moved on when the rig's frame call returns, so the frame just
    // played is one less.
    const long completedAt = rig.frame() - 1;
    ASSERT_EQ(rig.events->Count("SwipesCompleted"), 1);
    EXPECT_EQ(rig.events->heard.back().frame, completedAt);
    // The counted swipe and the completion come in that order on the same frame.
    EXPECT_EQ(rig.events->heard[rig.events->heard.size() - 2].name, "SwipesStarted");

    // Held, lifted, idle: once a frame all along, and the count keeps growing with more swipes.
    Play(rig, {Wait(3), Lift(), Wait(4), Press(), Move(400, 0, 10)});
    // The completing frame counts too: the steps above play 3 + 1 + 4 + 1 + 10 = 19 frames, which
    // makes 20 reports.
    EXPECT_EQ(rig.events->Count("SwipesCompleted"), static_cast<int>(rig.frame() - completedAt));
    EXPECT_EQ(s->swipes, 3);
    EXPECT_EQ(rig.events->Count("SwipesCancelled"), 0);

    s->object().SetActive(false);
    const int before = rig.events->Count("SwipesCompleted");
    // The finger is still down from the last press, so this glide would be a further swipe if the
    // counter were on.
    Play(rig, {Wait(5), Move(-400, 0, 10)});
    EXPECT_EQ(rig.events->Count("SwipesCompleted"), before);
}

TEST(SwipeLeftRight, TheDistanceIsAQuarterOfTheScreenWidthInWholePixels) {
    // The quarter is rounded down: 1083 / 4 is 270.75 and gives 270, and only 1084 reaches 271.
    const std::pair<int, float> cases[] = {{1080, 270}, {1081, 270}, {1083, 270}, {1084, 271}, {800, 200}, {1280, 320}};
    for (auto [width, want] : cases) {
        InputRig rig(width, 720);
        EXPECT_FLOAT_EQ(AddCounter(rig, 3)->minSwipeDistance, want) << width;
    }
}

// The swipe length is measured on the screen: where the camera looks does not change it.
TEST(SwipeLeftRight, ASwipeIsTheSameLengthWhateverTheCameraLooksAt) {
    for (platform::Vec3 camPos : {platform::Vec3{0, 0, -10}, platform::Vec3{300, 50, -2}, platform::Vec3{0, 0, 500}}) {
        InputRig rig;
        SwipeLeftRight* s = AddCounter(rig, 3);
        s->camera->object().SetPosition(camPos);
        // Each glide is first seen after 30 pixels and so travels 270, short of 320. The 400 pixel
        // glide below is seen at 40 and travels 360, which counts.
        Play(rig, {Press(), Move(300, 0, 10), Move(-300, 0, 10)});
        EXPECT_EQ(s->swipes, 0);
        Play(rig, {Move(400, 0, 10)});
        EXPECT_EQ(s->swipes, 1);
    }
}

TEST(SwipeTap, TapsOnThePressFrameAndEveryHeldFrameButNotOnRelease) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "finger");
        InputRig rig;
        rig.mouse = mouse;
        rig.e->CreateObject("Tapper")->AddComponent<input::SwipeTap>();
        rig.Frames(2);
        EXPECT_EQ(rig.events->Count("Tap"), 0);
        rig.Down({300, 300});
        const long pressed = rig.frame() - 1;
        rig.Frames(3);         // held still
        rig.Glide({50, 0}, 2);  // held moving
        rig.Up();
        rig.Frames(3);
        // One tap for the press, three for the still frames and two for the glide. The loop below
        // also requires them on consecutive frames, so a gap or any other event fails it.
        ASSERT_EQ(rig.events->Count("Tap"), 6);
        for (size_t i = 0; i < rig.events->heard.size(); ++i) {
            EXPECT_EQ(rig.events->heard[i].frame, pressed + static_cast<long>(i));
            EXPECT_EQ(rig.events->heard[i].args, "");
        }
    }
}

TEST(SwipeTap, SendsNothingWhileItsObjectIsSwitchedOff) {
    InputRig rig;
    platform::SceneObject* o = rig.e->CreateObject("Tapper");
    o->AddComponent<input::SwipeTap>();
    rig.Frame();
    o->SetActive(false);
    rig.Down({300, 300});
    rig.Frames(2);
    EXPECT_EQ(rig.events->Count("Tap"), 0);
    // The finger went down while the object was off and is still held, so the first frame after
    // switching on sends a tap without a new press.
    o->SetActive(true);
    rig.Frame();
    EXPECT_EQ(rig.events->Count("Tap"), 1);
}

}  // namespace
