/*
 * Checks the camera's mapping between world points and screen pixels, and the rules that pick and
 * order cameras. The projection tests share CamWorld, a 1280 by 720 world with one camera, and
 * change that camera's pose, field of view or screen between calls, so each result depends on the
 * settings made just before it. The selection test loads its own scene with tagged, deeper and
 * inactive cameras.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/RenderTestWorld.h"

using namespace platform;
using rendertest::RenderTestWorld;

namespace {

constexpr float kDeg = 3.14159265358979f / 180.f;

struct CamWorld : RenderTestWorld {
    CamWorld() : RenderTestWorld(1280, 720) {
        Load(R"({"objects": [ {"name": "Cam", "position": [0, 0, 0], "components": [ {"type": "Camera"} ]} ]})");
        cam = engine->Find("Cam")->GetComponent<Camera>();
    }
    Camera* cam = nullptr;
};

}  // namespace

TEST(CameraProjection, KnownPointsLandOnKnownPixels) {
    CamWorld w;
    ASSERT_NE(w.cam, nullptr);
    // The camera's vertical field of view is 60 degrees here, so half of it is 30. At depth 10 the
    // top edge lies 10 * 0.577 = 5.77 above the centre, which maps to 360 + 360 = 720; pixel y
    // grows upwards.
    const float t30 = std::tan(30 * kDeg), aspect = 1280.f / 720.f;
    struct Case {
        const char* what;
        Vec3 camPos, camEuler, world;
        Vec3 expect;  // x, y pixels; z depth
    } cases[] = {
        {"straight ahead is the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {640, 360, 10}},
        {"the top edge of the view", {0, 0, 0}, {0, 0, 0}, {0, 10 * t30, 10}, {640, 720, 10}},
        {"the right edge of the view", {0, 0, 0}, {0, 0, 0}, {10 * t30 * aspect, 0, 10}, {1280, 360, 10}},
        {"a quarter left and down", {0, 0, 0}, {0, 0, 0}, {-5 * t30 * aspect * 0.5f, -5 * t30 * 0.5f, 5}, {320, 180, 5}},
        {"depth is along forward, not the distance", {0, 0, 0}, {0, 0, 0}, {3, 2, 10}, {0, 0, 10}},
        {"a camera turned to +X", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {640, 360, 10}},
        {"a moved camera looking down", {2, 10, 3}, {90, 0, 0}, {2, 0, 3}, {640, 360, 10}},
        {"behind the camera has negative depth", {0, 0, 0}, {0, 0, 0}, {0, 0, -4}, {0, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.cam->object().SetPosition(c.camPos);
        w.cam->object().SetEulerAngles(c.camEuler);
        Vec3 s = w.cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.z, c.expect.z, 1e-3f);
        // An expected x and y of 0 together mean that only depth is compared. The point {3, 2, 10}
        // is about 10.63 away, yet its depth must be 10.
        if (c.expect.x != 0 || c.expect.y != 0) {
            EXPECT_NEAR(s.x, c.expect.x, 0.05f);
            EXPECT_NEAR(s.y, c.expect.y, 0.05f);
        }
        // The way back needs the depth in s.z as well as the pixel, and it is tried only for
        // points in front of the camera.
        if (s.z > 0) {
            Vec3 back = w.cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, c.world.x, 1e-3f);
            EXPECT_NEAR(back.y, c.world.y, 1e-3f);
            EXPECT_NEAR(back.z, c.world.z, 1e-3f);
        }
    }
}

TEST(CameraProjection, FieldOfViewAndScreenSizeChangeTheProjection) {
    CamWorld w;
    Vec3 p{0, 1, 10};
    float y60 = w.cam->WorldToScreenPoint(p).y;
    w.cam->fieldOfView = 30;  // the game zooms like this at run time
    float y30 = w.cam->WorldToScreenPoint(p).y;
    // The height above the centre is 360 * (1 / 10) / tan(half the angle): about 62.4 pixels at 60
    // degrees and 134.4 at 30, so a narrower view magnifies.
    EXPECT_NEAR(y60 - 360, 360 * 0.1f / std::tan(30 * kDeg), 0.05f);
    EXPECT_NEAR(y30 - 360, 360 * 0.1f / std::tan(15 * kDeg), 0.05f);
    // A zoom that runs below one degree must not break the maths.
    w.cam->fieldOfView = 0;
    // The tangent of half the angle is 0 here, and dividing by it would give infinity. Only a
    // finite result is required, not a particular one.
    EXPECT_TRUE(std::isfinite(w.cam->WorldToScreenPoint(p).y));
    // A portrait screen keeps the vertical field of view.
    w.cam->fieldOfView = 60;
    w.engine->screen().width = 800;
    w.engine->screen().height = 1280;
    // The same point at the upper edge lands on the new top, 1280, and the centre moves to x 400,
    // so the new size must be used without reloading.
    Vec3 s = w.cam->WorldToScreenPoint({0, 10 * std::tan(30 * kDeg), 10});
    EXPECT_NEAR(s.x, 400, 0.05f);
    EXPECT_NEAR(s.y, 1280, 0.05f);
}

TEST(CameraProjection, MainPrefersTheTaggedCameraAndTopIsTheDeepest) {
    RenderTestWorld w;
    ASSERT_EQ(w.Load(R"({"objects": [
        {"name": "Map", "tag": "MainCamera", "components": [ {"type": "Camera", "depth": -1} ]},
        {"name": "Overlay", "components": [ {"type": "Camera", "depth": 5, "clearMode": 2} ]},
        {"name": "Off", "active": false, "tag": "MainCamera", "components": [ {"type": "Camera", "depth": 9} ]} ]})"),
              "");
    Camera* map = w.engine->Find("Map")->GetComponent<Camera>();
    Camera* overlay = w.engine->Find("Overlay")->GetComponent<Camera>();
    // "Off" has the tag and the greatest depth, but it is inactive and must be passed over by
    // Main, Top and the draw order alike.
    EXPECT_EQ(Camera::Main(), map);
    EXPECT_EQ(Camera::Top(*w.engine), overlay);
    auto order = Camera::InDrawOrder(*w.engine);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], map);
    map->object().SetActive(false);
    EXPECT_EQ(Camera::Main(), overlay);  // no tagged camera left: the deepest
}
