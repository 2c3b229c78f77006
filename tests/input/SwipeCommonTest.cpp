/*
 * Checks two parts of SwipeCommon directly: turning a movement into a direction, and reading the
 * pointer once a frame. The first part is a table of static calls that needs no engine. The second
 * feeds scripted input to a running engine, where a probe component polls in its own update and
 * stores the inherited touch state, which the test then compares frame by frame with the script's
 * expectations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "input/SwipeCommon.h"
#include "levels/rafting/RaftRig.h"

using input::Swipe;
using input::SwipeCommon;
using platform::Input;
using platform::Vec2;

namespace {

TEST(SwipeClassification, FourAndEightWayDirectionsOfAMovement) {
    // Each movement is classified in both modes, so a row shows where they part. {2, 1} lies at
    // about 26.6 degrees: under the 30 degree border, so Right in four-way mode, but past the 25
    // degrees of the main direction, so UpRight in eight-way mode. {3, 1}, at about 18.4 degrees,
    // is Right in both.
    struct Case {
        Vec2 movement;
        Swipe fourWay, eightWay;
    };
    // Vertical sectors are 120 degrees wide in four-way mode (Up and Down are tried first);
    // eight-way mode gives the main directions 25 degrees either side and diagonals between.
    const Case cases[] = {
        {{1, 1}, Swipe::Up, Swipe::UpRight},
        {{-1, -1}, Swipe::Down, Swipe::DownLeft},
        {{-1, 1}, Swipe::Up, Swipe::UpLeft},
        {{1, -1}, Swipe::Down, Swipe::DownRight},
        {{2, 1}, Swipe::Right, Swipe::UpRight},
        {{-2, 1}, Swipe::Left, Swipe::UpLeft},
        {{1, 2}, Swipe::Up, Swipe::UpRight},
        {{1, -2}, Swipe::Down, Swipe::DownRight},
        {{3, 1}, Swipe::Right, Swipe::Right},
        {{-3, -1}, Swipe::Left, Swipe::Left},
        {{1, -3}, Swipe::Down, Swipe::Down},
        {{0, 40}, Swipe::Up, Swipe::Up},
        {{-250, 0}, Swipe::Left, Swipe::Left},
        {{250, 0}, Swipe::Right, Swipe::Right},
        // Either side of the four-way borders at 30 and 150 degrees.
        {{0.8746f, 0.4848f}, Swipe::Right, Swipe::UpRight},   // 29 degrees
        {{0.8572f, 0.5150f}, Swipe::Up, Swipe::UpRight},      // 31 degrees
        {{-0.8572f, 0.5150f}, Swipe::Up, Swipe::UpLeft},      // 149 degrees
        {{-0.8746f, -0.4848f}, Swipe::Left, Swipe::DownLeft}, // -151 degrees
        // No movement, or too little to have a direction.
        {{0, 0}, Swipe::None, Swipe::None},
        {{0.00001f, 0}, Swipe::None, Swipe::None},
        {{0, -0.000005f}, Swipe::None, Swipe::None},
        {{0.00003f, 0}, Swipe::Right, Swipe::Right},
    };
    for (const Case& c : cases) {
        // True picks the four-way mode. The movement is printed because the rows carry no name.
        EXPECT_EQ(SwipeCommon::GetSwipeDirByTouch(c.movement, true), c.fourWay) << c.movement.x << ", " << c.movement.y;
        EXPECT_EQ(SwipeCommon::GetSwipeDirByTouch(c.movement, false), c.eightWay) << c.movement.x << ", " << c.movement.y;
    }
}

// Polls once a frame as every recogniser does, and keeps what each frame saw.
struct PollProbe : SwipeCommon {
    struct Seen {
        bool stroke, touching;
        Vec2 start, last, current;
    };
    std::vector<Seen> seen;
    // The mouse is asked only when no finger stroke was found, since both calls report through the
    // same inherited points. The copy is taken after polling, so an entry holds what a recogniser
    // could act on in that frame.
    void Update() override {
        bool stroke = GetTouchInput();
        if (!stroke) stroke = GetMouseInput();
        seen.push_back({stroke, touching, startTouch, lastTouch, currentTouch});
    }
};

TEST(SwipePolling, TheFirstFingerIsReadBeforeTheMouseAndARelease) {
    // The events go in before the engine frame; the other fields are what the probe must have
    // stored after it. The last point trails the current one by a frame: a move from x 100 to 150
    // gives last 100 and current 150, and a still frame after it gives 150 for both.
    struct Frame {
        std::function<void(Input&)> events;
        bool stroke, touching;
        Vec2 start, last, current;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Vec2 o{};
    const Case cases[] = {
        {"press, move, hold still, lift, nothing",
         {{[](Input& in) { in.FingerDown(0, {100, 200}); }, true, true, {100, 200}, {100, 200}, {100, 200}},
          {[](Input& in) { in.FingerMove(0, {150, 210}); }, true, true, {100, 200}, {100, 200}, {150, 210}},
          {[](Input&) {}, true, true, {100, 200}, {150, 210}, {150, 210}},
          // The frame of the release reports no stroke and leaves the points at zero.
          {[](Input& in) { in.FingerUp(0, {150, 210}); }, false, false, o, o, o},
          {[](Input&) {}, false, false, o, o, o}}},
        {"the mouse is not read while a finger is down",
         {{[](Input& in) { in.FingerDown(0, {300, 300}); in.MouseDown({900, 100}); }, true, true, {300, 300}, {300, 300}, {300, 300}},
          {[](Input& in) { in.MouseMove({950, 120}); }, true, true, {300, 300}, {300, 300}, {300, 300}},
          {[](Input& in) { in.FingerMove(0, {320, 300}); in.MouseMove({990, 140}); }, true, true, {300, 300}, {300, 300}, {320, 300}}}},
        {"only the first finger counts",
         {{[](Input& in) { in.FingerDown(0, {100, 100}); }, true, true, {100, 100}, {100, 100}, {100, 100}},
          {[](Input& in) { in.FingerDown(1, {800, 500}); }, true, true, {100, 100}, {100, 100}, {100, 100}},
          {[](Input& in) { in.FingerMove(1, {850, 520}); }, true, true, {100, 100}, {100, 100}, {100, 100}},
          {[](Input& in) { in.FingerMove(0, {130, 100}); }, true, true, {100, 100}, {100, 100}, {130, 100}}}},
        {"the mouse alone: press, drag, release",
         {{[](Input& in) { in.MouseDown({400, 300}); }, true, true, {400, 300}, {400, 300}, {400, 300}},
          {[](Input& in) { in.MouseMove({420, 310}); }, true, true, {400, 300}, {400, 300}, {420, 310}},
          {[](Input& in) { in.MouseUp({420, 310}); }, false, false, o, o, o},
          {[](Input&) {}, false, false, o, o, o}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new rig, because some scripts end with a finger or the mouse still
        // down, which would carry over into the next.
        RaftRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        PollProbe* probe = rig.e->CreateObject("Probe")->AddComponent<PollProbe>();
        rig.Frame();  // the probe starts; no input yet
        // Entries from the start-up frame are dropped so that entry i belongs to scripted frame i.
        probe->seen.clear();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            f.events(rig.e->input());
            rig.Frame();
            // The probe must update exactly once per engine frame; this also guards the call to
            // back() below.
            ASSERT_EQ(probe->seen.size(), i + 1);
            const PollProbe::Seen& s = probe->seen.back();
            EXPECT_EQ(s.stroke, f.stroke) << "frame " << i;
            EXPECT_EQ(s.touching, f.touching) << "frame " << i;
            EXPECT_EQ(s.start, f.start) << "frame " << i;
            EXPECT_EQ(s.last, f.last) << "frame " << i;
            EXPECT_EQ(s.current, f.current) << "frame " << i;
        }
    }
}

}  // namespace
