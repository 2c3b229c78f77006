/*
 * Runs a cart along a three-segment course loaded from scene data and checks its timing, path,
 * steering and load-time validation. SetUpMove begins the ride, the later segments begin by
 * themselves as the rig steps the engine, and the end is heard as one "Finished" in the rig's log.
 * Finger strokes sent through the rig add a sideways drift along Z and a change of heading on top
 * of that motion. Tests that need other times or fewer segments change the loaded lists before
 * their first SetUpMove, and the validation test edits the course text before loading it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "levels/engineering/CartRig.h"

namespace fs = std::filesystem;
using input::Swipe;
using platform::Vec2;
using platform::Vec3;

namespace {

// Brings an angle into -180 to 180 so that a small negative turn reported as a large positive one
// compares correctly: 350 becomes -10. Both 180 and -180 stay as they are.
float Wrap180(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

TEST(CartPath, SegmentsBeginOnTimeTurnTheCartPartAndFinishOnceWithLinearMotion) {
    CartRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& m = rig.track();
    platform::SceneObject& tilt = *m.goCarAdjust;
    platform::SceneObject& cam = *m.goCamera;

    // Waiting: the cart stands where the scene put it.
    rig.Run(0.5);
    EXPECT_FALSE(m.moving);
    EXPECT_EQ(rig.cart().position(), (Vec3{0, 5, 0}));

    const double t0 = rig.e->time().time;
    // False because two more segments follow the one begun here.
    EXPECT_FALSE(m.SetUpMove());
    EXPECT_TRUE(m.moving);
    std::vector<double> begins = {t0};
    std::vector<float> pitchAfterBegin;
    int index = m.sMoveIndex;
    double maxOffLine = 0;
    // The course takes 2 + 1 + 3 = 6 s; the limit of 8 s ends the loop if the ride never does, and
    // the check on moving after it then fails.
    while (m.moving && rig.e->time().time < t0 + 8) {
        rig.Frame();
        if (m.sMoveIndex != index) {
            index = m.sMoveIndex;
            begins.push_back(m.startTime);
            // sMoveIndex is already one past the running segment, so the segment's own entry is at
            // index - 1.
            EXPECT_EQ(m.moveType, m.moveEaseTypes[static_cast<size_t>(index - 1)]);
        }
        // On the line between the segment's ends, and as far along as the time says (within
        // a step), whatever easing entry the segment carries.
        Vec3 p = rig.cart().position();
        // Skipped on the frame that ends the ride, when no segment is running to compare with.
        if (m.moving) {
            // Progress is taken from the physics clock. In the first segment, from x 0 to 10 in 2
            // s, 0.5 s gives 0.25 and an expected x of 2.5. The clamp keeps a segment that runs
            // slightly over its time from expecting a point past its end.
            float along = (rig.e->time().fixedTime - m.startTime) / m.moveTime;
            float expectX = m.sMovePos.x + (m.eMovePos.x - m.sMovePos.x) * std::clamp(along, 0.f, 1.f);
            maxOffLine = std::max(maxOffLine, static_cast<double>(std::fabs(p.x - expectX)));
            // Here the progress comes from the cart's actual x, not from time, so the height can
            // be held to a much tighter tolerance than the timing. It needs segments whose ends
            // differ in x, as they do in this course.
            float k = (p.x - m.sMovePos.x) / (m.eMovePos.x - m.sMovePos.x);
            EXPECT_NEAR(p.y, m.sMovePos.y + (m.eMovePos.y - m.sMovePos.y) * k, 1e-3);
        }
        EXPECT_EQ(m.object().position(), p);
        // The camera keeps the offset along the course and in height, and its own Z.
        EXPECT_NEAR(cam.position().x, p.x + m.cameraOffSet.x, 1e-3);
        EXPECT_NEAR(cam.position().y, p.y + m.cameraOffSet.y, 1e-3);
        EXPECT_FLOAT_EQ(cam.position().z, 4);
    }
    // Each segment covers 5 units a second (10 in 2 s, 5 in 1 s, 15 in 3 s), so 0.2 units allows
    // 0.04 s of travel.
    EXPECT_LT(maxOffLine, 0.2);
    ASSERT_FALSE(m.moving);
    // Each segment begins a physics step after the last one's time is over.
    ASSERT_EQ(begins.size(), 3u);
    // A segment may begin a little late but never before the last one's time is up, so the bounds
    // are one-sided.
    EXPECT_GT(begins[1] - t0, 2.0);
    EXPECT_LT(begins[1] - t0, 2.0 + 0.05);
    EXPECT_GT(begins[2] - begins[1], 1.0);
    EXPECT_LT(begins[2] - begins[1], 1.0 + 0.05);
    ASSERT_EQ(rig.log().Count("Finished"), 1u);
    EXPECT_GT(rig.log().at[0] - begins[2], 3.0);
    EXPECT_LT(rig.log().at[0] - t0, 6.0 + 0.1);
    EXPECT_EQ(rig.log().heard[0].second, "");
    // At or just short of the last end point.
    EXPECT_NEAR(rig.cart().position().x, 30, 0.11);
    EXPECT_NEAR(rig.cart().position().y, 0, 0.02);

    // The part's turns add up: 5, then -3, then 4 degrees about X.
    EXPECT_NEAR(Wrap180(tilt.localEulerAngles().x), 6, 0.05);
    // Running on after the end shows that "Finished" is not sent again and the cart stays put.
    rig.Run(3);
    EXPECT_EQ(rig.log().Count("Finished"), 1u);
    EXPECT_NEAR(rig.cart().position().x, 30, 0.11);
}

TEST(CartPath, TheCartPartTurnsByEachSegmentsAdjustmentAsItBegins) {
    CartRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& m = rig.track();
    // Equal times of 1 s leave room for each 0.3 s turn to end, and be read, before the next
    // segment adds its own.
    m.movePositionTimes = {1, 1, 1};
    m.SetUpMove();
    // Running sums of the adjustments: 5, then 5 - 3 = 2, then 2 + 4 = 6.
    const float expected[] = {5, 2, 6};
    for (int seg = 0; seg < 3; ++seg) {
        SCOPED_TRACE(seg);
        while (m.sMoveIndex < seg + 1) rig.Frame();
        double begun = rig.e->time().time;
        rig.Run(0.4);  // the 0.3 s turn has ended
        EXPECT_LT(rig.e->time().time - begun, 1.0);
        EXPECT_NEAR(Wrap180(m.goCarAdjust->localEulerAngles().x), expected[seg], 0.05);
    }
}

TEST(CartPath, SetUpMoveAnswersWhetherItBeganTheLastSegment) {
    struct Case {
        int segments;
        std::vector<bool> answers;  // of successive calls
    };
    // With three segments the third call begins the last one and answers true. The fourth begins
    // nothing, still answers true and leaves sMoveIndex at 3.
    const Case cases[] = {
        {1, {true, true}},
        {3, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        CartRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& m = rig.track();
        // Only the course is cut; the per-segment lists keep their three entries, and those past
        // the course's end go unused.
        m.movePositions.resize(static_cast<size_t>(c.segments));
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(m.SetUpMove(), c.answers[i]) << i;
            // A call past the end begins nothing.
            EXPECT_EQ(m.sMoveIndex, std::min<int>(static_cast<int>(i) + 1, c.segments));
        }
    }
    // One segment of 2 s: "Finished" once, about 2 s after the start.
    CartRig rig;
    auto& m = rig.track();
    m.movePositions.resize(1);
    double t0 = rig.e->time().time;
    m.SetUpMove();
    rig.Run(3);
    ASSERT_EQ(rig.log().Count("Finished"), 1u);
    EXPECT_NEAR(rig.log().at[0] - t0, 2.0, 0.05);
    EXPECT_NEAR(rig.cart().position().x, 10, 0.11);
}

struct Leg {
    Vec2 by;     // pixels
    int frames;  // to glide it
};

// With the finger held still, the cart's drift per physics step and its heading.
std::pair<float, float> Held(CartRig& rig) {
    rig.Run(0.5);  // the 0.4 s turn has ended
    float z0 = rig.cart().position().z;
    uint64_t s0 = rig.steps();
    rig.Run(0.5);
    uint64_t s1 = rig.steps();
    // Guards the division below. Dividing by the steps actually made gives a drift that does not
    // depend on how many physics steps fell into the half second.
    EXPECT_GT(s1, s0);
    return {(rig.cart().position().z - z0) / static_cast<float>(s1 - s0), rig.yaw()};
}

TEST(CartSteering, CompletedLeftAndRightStrokesDriftTheCartWhileTheFingerIsDown) {
    // No screen scale is known, so a stroke is measured in pixels against 2: it steers once
    // it is more than 2 px from where its direction was first seen.
    struct Case {
        const char* name;
        std::vector<Leg> legs;
        float drift, yaw;
    };
    const float d = levels::engineering::MoveTrackMulti::kDrift;
    // Left drifts towards positive Z with a heading of -10, right the opposite. In the short
    // strokes the first 1 px leg only sets the direction; 2 px more is not above the limit, 3 px
    // is. In "left, then back right" the finger ends 200 px left of where it went down and still
    // steers right, because the latest stroke decides and not the total offset.
    const Case cases[] = {
        {"left, long", {{{-300, 0}, 15}}, d, -10},
        {"right, long", {{{300, 0}, 15}}, -d, 10},
        {"left, 2 px past the turn", {{{-1, 0}, 1}, {{-2, 0}, 2}}, 0, 0},
        {"left, 3 px past the turn", {{{-1, 0}, 1}, {{-3, 0}, 3}}, d, -10},
        {"left, then back right", {{{-300, 0}, 15}, {{100, 0}, 5}}, -d, 10},
        {"up and down", {{{0, 300}, 15}, {{0, -300}, 15}}, 0, 0},
        {"left, then up keeps it", {{{-300, 0}, 15}, {{0, 200}, 10}}, d, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CartRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& m = rig.track();
        // Long segments keep the ride going through all the measurements, so a drift of 0 cannot
        // come from the ride having ended.
        m.movePositionTimes = {20, 20, 20};
        m.SetUpMove();
        rig.Run(0.2);
        rig.Down({640, 300});
        for (const Leg& l : c.legs) rig.Glide(rig.finger() + l.by, l.frames);
        auto [drift, yaw] = Held(rig);
        EXPECT_NEAR(drift, c.drift, 1e-4);
        EXPECT_NEAR(yaw, c.yaw, 0.05);
        EXPECT_FALSE(std::isnan(m.movingLR));

        // Lifted: no drift, and back to the starting heading.
        rig.Up();
        auto [drift2, yaw2] = Held(rig);
        EXPECT_NEAR(drift2, 0, 1e-4);
        // The drift has to be gone after the wait inside Held, while the heading gets 2 s more to
        // come within 0.05 degrees of the start.
        rig.Run(2);
        EXPECT_NEAR(rig.yaw(), 0, 0.05);
    }
}

TEST(CartSteering, StrokesDoNothingBeforeTheRideAfterSteeringIsTakenAndAfterACollision) {
    enum class When { BeforeRide, SteeringTaken, Collided };
    const When cases[] = {When::BeforeRide, When::SteeringTaken, When::Collided};
    for (When when : cases) {
        SCOPED_TRACE(static_cast<int>(when));
        CartRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& m = rig.track();
        if (when != When::BeforeRide) {
            m.SetUpMove();
            // A steer in progress when the change comes.
            rig.Down({640, 300});
            rig.Glide({340, 300}, 15);
            rig.Run(0.5);
            // Makes sure a left steer really is under way; otherwise the zero checked later would
            // prove nothing about the change.
            ASSERT_FLOAT_EQ(m.movingLR, m.kDrift);
            if (when == When::SteeringTaken) m.StopSteering();
            else m.Collided();
            rig.Up();
        }
        Vec3 before = rig.cart().position();
        float yawBefore = rig.yaw();
        rig.Down({640, 300});
        // A stroke to the right, opposite to the earlier one. If it were still heard, the drift
        // would turn to -kDrift and the heading to 10.
        rig.Glide({940, 300}, 15);
        rig.Run(1);
        switch (when) {
            case When::BeforeRide:
                EXPECT_EQ(rig.cart().position(), before);
                EXPECT_FLOAT_EQ(m.movingLR, 0);
                EXPECT_NEAR(rig.yaw(), 0, 1e-3);
                break;
            case When::SteeringTaken: {
                // The ride goes on straight at its Z, turned back to the starting heading.
                EXPECT_GT(rig.cart().position().x, before.x + 1);
                EXPECT_NEAR(rig.cart().position().z, before.z, 1e-4);
                EXPECT_FLOAT_EQ(m.movingLR, 0);
                EXPECT_NEAR(rig.yaw(), 0, 0.5);
                break;
            }
            // A collision freezes the cart where it is, heading included: unlike when steering is
            // taken, it does not turn back to the start.
            case When::Collided:
                EXPECT_EQ(rig.cart().position(), before);
                EXPECT_NEAR(rig.yaw(), yawBefore, 1e-3);
                break;
        }
        rig.Up();
        // Longer than the whole 6 s course, so a ride still under way reaches its end. Only the
        // one that lost its steering does; the others must stay silent.
        rig.Run(7);
        EXPECT_EQ(rig.log().Count("Finished"), when == When::SteeringTaken ? 1u : 0u);
    }
}

TEST(CartSceneData, PerSegmentListsShorterThanTheCourseAndBadTimesAreRefusedWhenTheSceneLoads) {
    std::ifstream in(CartRig::DataDir() / "CartCourse.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string course = ss.str();
    struct Case {
        const char* from;
        const char* to;
        const char* field;
        const char* says;
    };
    // Each case swaps one piece of the course text, which has to match the file to the character.
    // The last one removes the field together with its comma, so the text stays valid JSON and the
    // refusal is about the missing field.
    const Case cases[] = {
        {R"("movePositionTimes": [2, 1, 3])", R"("movePositionTimes": [2, 1])", "movePositionTimes", "2 entries"},
        {R"("moveEaseTypes": [24, 21, 30])", R"("moveEaseTypes": [24])", "moveEaseTypes", "1 entries"},
        {R"("moveAngleAdjusts": [[5, 0, 0], [-3, 0, 0], [4, 0, 0]])", R"("moveAngleAdjusts": [])", "moveAngleAdjusts", "0 entries"},
        {R"("movePositions": [[10, 3, 0], [15, 2, 0], [30, 0, 0]])", R"("movePositions": [])", "movePositions", "at least one"},
        {R"("movePositionTimes": [2, 1, 3])", R"("movePositionTimes": [2, 0, 3])", "movePositionTimes", "above 0"},
        {R"("movePositionTimes": [2, 1, 3])", R"("movePositionTimes": [2, 1, -3])", "movePositionTimes", "above 0"},
        {R"("moveEaseTypes": [24, 21, 30])", R"("moveEaseTypes": [24, 21, 32])", "moveEaseTypes", "at most 31"},
        {R"("movePositionTimes": [2, 1, 3],)", "", "movePositionTimes", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Stops the test if the piece is not in the course, also when the file could not be read
        // and the text is empty. Without it, replace would be given npos and throw.
        ASSERT_NE(course.find(c.from), std::string::npos) << c.from;
        // The process id keeps test runs going on at the same time out of each other's directory.
        fs::path dir = fs::temp_directory_path() / ("bt-cart-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::string bad = course;
        bad.replace(bad.find(c.from), std::string(c.from).size(), c.to);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the rig loads it.
        std::ofstream(dir / "BadCourse.json") << bad;
        CartRig rig("BadCourse", dir);
        EXPECT_TRUE(rig.load->failed());
        const std::string& msg = rig.load->error();
        // The message has to lead to the mistake: the file, where in the scene it is, the field
        // and the reason.
        for (const char* part : {"BadCourse.json", "CartRide", "MoveTrackMulti", c.field, c.says})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " missing from: " << msg;
        fs::remove_all(dir);
    }
    // A list longer than the course is fine: the extra entries are never reached.
    fs::path dir = fs::temp_directory_path() / ("bt-cart-long-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string longer = course;
    const std::string from = R"("movePositionTimes": [2, 1, 3])";
    // The search is not checked here; it relies on the loop above having found the same text in
    // the course.
    longer.replace(longer.find(from), from.size(), R"("movePositionTimes": [2, 1, 3, 9])");
    std::ofstream(dir / "LongCourse.json") << longer;
    CartRig rig("LongCourse", dir);
    EXPECT_FALSE(rig.load->failed()) << rig.load->error();
    fs::remove_all(dir);
}

}  // namespace
