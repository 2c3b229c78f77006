#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/SceneControllerParent.h"
#include "levels/archery/ArcheryRig.h"
#include "platform/render/Camera.h"

using levels::archery::ShootMode;
using levels::archery::SwipeShooting;
using levels::archery::TargetRect;
using platform::Vec2;
using platform::Vec3;

namespace {

// Hears the bow's events in place of a level controller.
struct Heard : flow::SceneControllerParent {
    std::vector<std::string> events;
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e == name;
        return n;
    }

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string&) override {
        events.push_back(eventName);
        return true;
    }
};

// Lets a test put one frame's finger movement in place, as the stroke tracking would.
struct Shooting : SwipeShooting {
    void SetMovement(Vec2 last, Vec2 current) {
        lastTouch = last;
        currentTouch = current;
    }
};

const TargetRect kBounds{138.89f, 1.59f, 140.89f, -0.41f};
const Vec3 kMiddle{-8.6f, 0.59f, 139.89f};

// The bow's input alone: a controller that hears, a camera and the aim marker.
struct Bow {
    explicit Bow(uint64_t seed = 1, int height = 720) : rig("", seed, height) {
        heard = rig.e->CreateObject("SceneScripts")->AddComponent<Heard>();
        auto* cam = rig.e->CreateObject("Camera")->AddComponent<platform::Camera>();
        aim = rig.e->CreateObject("Aim");
        aim->SetPosition(kMiddle);
        shoot = rig.e->CreateObject("Shooting")->AddComponent<Shooting>();
        shoot->camera = cam;
        shoot->goPlayerTarget = aim;
        shoot->maxTarget = kBounds;
        rig.Frame();
    }
    ArcheryRig rig;
    Heard* heard = nullptr;
    platform::SceneObject* aim = nullptr;
    Shooting* shoot = nullptr;
};

TEST(SwipeShooting, APullDownPastAnEighthOfTheScreenAsksForADrawOnEveryFrameThatMovesDown) {
    struct Case {
        const char* what;
        std::vector<Vec2> steps;  // one frame's finger movement each, in pixels
        int draws;
    };
    auto repeat = [](Vec2 v, int n) { return std::vector<Vec2>(static_cast<size_t>(n), v); };
    auto join = [](std::vector<Vec2> a, const std::vector<Vec2>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        // 15 px a frame: past 90 px from the 7th frame on.
        {"straight down", repeat({0, -15}, 10), 4},
        {"down but short of the threshold", repeat({0, -8}, 10), 0},
        {"up", repeat({0, 15}, 10), 0},
        {"sideways", repeat({15, 0}, 10), 0},
        // The threshold is the whole pull, the direction this frame's movement alone.
        {"down, one sideways frame past the threshold, down again",
         join(join(repeat({0, -15}, 10), repeat({40, 0}, 1)), repeat({0, -15}, 2)), 6},
        {"steeply down and to the right", repeat({9, -13}, 10), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bow bow;
        EXPECT_EQ(bow.shoot->pullThreshold(), 90);
        bow.rig.Down({640, 600});
        for (Vec2 step : c.steps) bow.rig.Glide(bow.rig.finger() + step, 1);
        bow.rig.Up();
        EXPECT_EQ(bow.heard->Count("DrawArrow"), c.draws);
        EXPECT_EQ(bow.heard->Count("FireArrow"), 0);
        EXPECT_EQ(bow.shoot->shootMode(), ShootMode::Ready);
    }
}

TEST(SwipeShooting, ThePullThresholdIsAnEighthOfTheScreenHeightInWholePixels) {
    const std::pair<int, float> cases[] = {{720, 90}, {1080, 135}, {1003, 125}, {1280, 160}};
    for (auto [height, threshold] : cases) {
        Bow bow(1, height);
        EXPECT_EQ(bow.shoot->pullThreshold(), threshold) << height;
    }
}

TEST(SwipeShooting, DrawnTheFingerAimsLiftingFiresOnceAndStrokesWaitForTheNextArrow) {
    Bow bow;
    bow.rig.Down({640, 600});
    bow.rig.Glide({640, 450}, 10);
    int draws = bow.heard->Count("DrawArrow");
    EXPECT_GT(draws, 0);
    bow.shoot->ArrowDrawn();
    bow.rig.Glide({640, 300}, 10);  // down again, now aiming
    EXPECT_EQ(bow.heard->Count("DrawArrow"), draws);
    EXPECT_EQ(bow.heard->Count("FireArrow"), 0);
    bow.rig.Up();
    EXPECT_EQ(bow.heard->Count("FireArrow"), 1);
    EXPECT_EQ(bow.shoot->shootMode(), ShootMode::Firing);

    // Released: a new pull is ignored until the next arrow is reported on the bow.
    bow.rig.Down({640, 600});
    bow.rig.Glide({640, 400}, 10);
    bow.rig.Up();
    bow.rig.Run(0.5);
    EXPECT_EQ(bow.heard->Count("DrawArrow"), draws);
    EXPECT_EQ(bow.heard->Count("FireArrow"), 1);
    bow.shoot->ArrowReloaded();
    EXPECT_EQ(bow.shoot->shootMode(), ShootMode::Ready);
    bow.rig.Down({640, 600});
    bow.rig.Glide({640, 400}, 10);
    EXPECT_GT(bow.heard->Count("DrawArrow"), draws);
}

TEST(SwipeShooting, AFingerLiftedBeforeTheBowIsDrawnFiresOnTheFirstFrameAfterArrowDrawn) {
    Bow bow;
    bow.rig.Down({640, 600});
    bow.rig.Glide({640, 450}, 5);
    bow.rig.Up();
    bow.rig.Run(0.5);
    EXPECT_EQ(bow.heard->Count("FireArrow"), 0);
    bow.shoot->ArrowDrawn();
    EXPECT_EQ(bow.heard->Count("FireArrow"), 0);
    bow.rig.Frame();
    EXPECT_EQ(bow.heard->Count("FireArrow"), 1);
    bow.rig.Run(0.5);
    EXPECT_EQ(bow.heard->Count("FireArrow"), 1);
}

TEST(SwipeShooting, AFrameOfFingerMovementReachesTheAimAFifthOfATenthLateAndEchoesASecondLater) {
    Bow bow;
    bow.shoot->SetMovement({600, 400}, {650, 370});  // 50 px right, 30 px down
    double t0 = bow.rig.e->time().time;
    bow.shoot->StartRoutine(bow.shoot->MoveTarget());
    auto since = [&] { return bow.rig.e->time().time - t0; };
    while (since() < 0.04) {
        bow.rig.Frame();
        EXPECT_EQ(bow.aim->position(), kMiddle);
    }
    bow.rig.Run(0.2);
    Vec3 moved = bow.aim->position();
    EXPECT_FLOAT_EQ(moved.z, kMiddle.z + 0.5f);
    EXPECT_FLOAT_EQ(moved.y, kMiddle.y - 0.3f);
    EXPECT_EQ(moved.x, kMiddle.x);
    bow.rig.RunUntil([&] { return since() >= 1.0; }, 2);
    EXPECT_EQ(bow.aim->position(), moved);
    bow.rig.Run(0.2);
    EXPECT_NEAR(bow.aim->position().z, kMiddle.z + 0.65f, 1e-4);
    EXPECT_NEAR(bow.aim->position().y, kMiddle.y - 0.39f, 1e-4);
    EXPECT_EQ(bow.shoot->driftCount(), 0);
}

TEST(SwipeShooting, AMovePastABoundStopsThereOnThatAxisAndAnAimOutsideIsBroughtInByItsFirstMove) {
    struct Case {
        const char* what;
        TargetRect bounds;
        Vec3 start;
        Vec2 move;  // x to Z, y to Y
        float z, y;
    };
    const Case cases[] = {
        {"inside", kBounds, kMiddle, {0.3f, 0.2f}, 140.19f, 0.79f},
        {"past the greatest Z", kBounds, {-8.6f, 0.59f, 140.8f}, {0.3f, 0.1f}, 140.89f, 0.69f},
        {"past the least Z", kBounds, {-8.6f, 0.59f, 138.95f}, {-0.3f, -0.1f}, 138.89f, 0.49f},
        {"past the greatest Y", kBounds, {-8.6f, 1.5f, 139.89f}, {0.1f, 0.3f}, 139.99f, 1.59f},
        {"past the least Y", kBounds, {-8.6f, -0.3f, 139.89f}, {-0.1f, -0.3f}, 139.79f, -0.41f},
        {"x beyond width: every Z is width", {141, 1.59f, 139, -0.41f}, kMiddle, {-0.5f, 0.1f}, 139, 0.69f},
        {"height above y: every Y is height", {138.89f, 0, 140.89f, 1}, kMiddle, {0.1f, -0.5f}, 139.99f, 1},
        {"outside on both axes, moved on one", kBounds, {-8.6f, 3, 142}, {0.05f, 0}, 140.89f, 1.59f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bow bow;
        bow.shoot->maxTarget = c.bounds;
        bow.aim->SetPosition(c.start);
        bow.shoot->MoveTargetActual(c.move);
        bow.rig.Run(0.2);
        EXPECT_NEAR(bow.aim->position().z, c.z, 1e-4);
        EXPECT_NEAR(bow.aim->position().y, c.y, 1e-4);
        EXPECT_EQ(bow.aim->position().x, c.start.x);
    }
}

// Drift steps made so far, and where the aim is, after each frame while the finger rests.
TEST(SwipeShooting, ARestingFingerLetsTheAimDriftFromTheSeededGeneratorThreeStepsEachWay) {
    const uint64_t seed = 7;
    platform::Random expected(seed);
    auto direction = [&] {
        float r1 = expected.Range(-0.15f, 0.15f);
        float r2 = expected.Range(-0.15f, 0.15f);
        return Vec2{r1, r2};
    };
    Bow bow(seed);
    bow.rig.Down({640, 400});
    bow.shoot->ArrowDrawn();
    // Every frame of a drawn stroke passes its movement on; a resting finger's zero
    // movement starts a drift step 0.3 s long, one at a time.
    Vec3 at = kMiddle;
    Vec2 dir;
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step % 3 == 0) dir = direction();
        ASSERT_TRUE(bow.rig.RunUntil([&] { return bow.shoot->driftCount() == step + 1; }, 0.5));
        EXPECT_EQ(bow.shoot->driftStep(), dir);
        bow.rig.Hold(8);  // the step's tween has ended
        at = {at.x, at.y + dir.y, at.z + dir.x};
        EXPECT_NEAR(bow.aim->position().z, at.z, 1e-4);
        EXPECT_NEAR(bow.aim->position().y, at.y, 1e-4);
    }

    // Steps that come due after the release (the echoes of the resting frames start them for
    // another second) make no move and are not counted.
    ASSERT_TRUE(bow.rig.RunUntil([&] { return bow.shoot->driftPending(); }, 0.5));
    Vec3 released = bow.aim->position();
    bow.rig.Up();
    bow.rig.Run(1.5);
    EXPECT_EQ(bow.shoot->driftCount(), 4);
    EXPECT_FALSE(bow.shoot->driftPending());
    EXPECT_EQ(bow.aim->position(), released);

    // The count runs on over the next arrow: its first step keeps the direction (step 4), the
    // next new direction comes at step 6.
    bow.shoot->ArrowReloaded();
    bow.rig.Down({640, 400});
    bow.shoot->ArrowDrawn();
    at = released;
    for (int step = 4; step < 7; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step % 3 == 0) dir = direction();
        ASSERT_TRUE(bow.rig.RunUntil([&] { return bow.shoot->driftCount() == step + 1; }, 0.5));
        EXPECT_EQ(bow.shoot->driftStep(), dir);
        bow.rig.Hold(8);
        at = {at.x, at.y + dir.y, at.z + dir.x};
        EXPECT_NEAR(bow.aim->position().z, at.z, 1e-4);
        EXPECT_NEAR(bow.aim->position().y, at.y, 1e-4);
    }
}

TEST(SwipeShooting, AFingerThatMovesOnEveryFrameKeepsTheAimFromDrifting) {
    Bow bow;
    bow.rig.Down({400, 400});
    bow.shoot->ArrowDrawn();
    bow.rig.Glide({800, 400}, 90);  // 1.5 s, a few pixels every frame
    EXPECT_EQ(bow.shoot->driftCount(), 0);
    EXPECT_GT(bow.aim->position().z, kMiddle.z);
    EXPECT_NEAR(bow.aim->position().y, kMiddle.y, 1e-5);
}

TEST(SwipeShooting, ASlowDragMovesTheAimAllTheWayThoughEachFramesMoveOverlapsTheLast) {
    Bow bow;
    bow.rig.Down({400, 400});
    bow.shoot->ArrowDrawn();
    bow.rig.Glide({460, 360}, 30);  // 2 px right and 1.33 px down a frame, each move 0.1 s long
    bow.rig.Up();                   // released: no drift from here on
    bow.rig.Run(0.2);
    EXPECT_NEAR(bow.aim->position().z, kMiddle.z + 0.6f, 1e-3);
    EXPECT_NEAR(bow.aim->position().y, kMiddle.y - 0.4f, 1e-3);
    bow.rig.Run(1.2);  // and the echoes
    EXPECT_NEAR(bow.aim->position().z, kMiddle.z + 0.78f, 1e-3);
    EXPECT_NEAR(bow.aim->position().y, kMiddle.y - 0.52f, 1e-3);
}

}  // namespace
