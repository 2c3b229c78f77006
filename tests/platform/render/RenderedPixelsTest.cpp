#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Material.h"
#include "platform/render/RenderInternals.h"
#include "platform/render/RenderTestWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/InterfaceSystem.h"

using namespace platform;
using rendertest::RenderTestWorld;
using rendertest::Rgb;

namespace {

bool Reddish(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool SkyLike(Rgb c) { return c.b > c.r + 20 && c.b > 120; }
bool Grey(Rgb c) { return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8; }
int Brightness(Rgb c) { return c.r + c.g + c.b; }

// A camera 5 units before the origin, a sky, a light, a red box off to the right and a
// white floor.
const char* kFixture = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -5], "components": [ {"type": "Camera", "fieldOfView": 60} ]},
  {"name": "Sun", "rotation": [50, 20, 0], "components": [ {"type": "Light"} ]},
  {"name": "Sky", "components": [ {"type": "Sky", "sun": "Sun", "cloudCover": 0, "fog": false} ]},
  {"name": "Floor", "components": [ {"type": "MeshRenderer", "shape": "plane", "size": [40, 1, 40], "color": "#ffffff"} ]},
  {"name": "RedBox", "position": [1.5, 1, 3], "components": [ {"type": "MeshRenderer", "shape": "box", "color": "#ff0000"} ]},
  {"name": "Floater", "position": [-1.5, 0.8, 2], "components": [
      {"type": "MeshRenderer", "shape": "sphere", "size": [0.6, 0.6, 0.6], "color": "#3050ff", "castShadow": true, "shadowSize": 1.2} ]}
]})";

}  // namespace

TEST(RenderedPixels, ObjectsAppearWhereTheCameraProjectsThem) {
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(kFixture), "");
    OPEN_GL_OR_SKIP(w);
    w.Draw();
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    Vec3 box = cam->WorldToScreenPoint({1.5f, 1, 3});
    EXPECT_TRUE(Reddish(w.At(box))) << "box pixel " << w.At(box).r << "," << w.At(box).g << "," << w.At(box).b;
    EXPECT_TRUE(SkyLike(w.At(80, 115))) << "the top of the picture is sky";
    // The floor is one flat face seen from above: culling the wrong side would show sky.
    Rgb floor = w.At(cam->WorldToScreenPoint({0, 0, 0}));
    EXPECT_TRUE(Grey(floor) && Brightness(floor) > 300) << "floor " << floor.r << "," << floor.g << "," << floor.b;
    // The box moves and the picture follows the projection.
    w.engine->Find("RedBox")->SetPosition({-1.5f, 2.2f, 4});
    w.Draw();
    Vec3 moved = cam->WorldToScreenPoint({-1.5f, 2.2f, 4});
    EXPECT_TRUE(Reddish(w.At(moved)));
    EXPECT_FALSE(Reddish(w.At(box)));
}

// Scenes also put clearings and paths a little above the ground a caster's shadow is placed
// on: the shadow must still win against them, as a depth offset makes it.
TEST(RenderedPixels, BlobShadowDarkensTheGroundBelowItsCaster) {
    struct Case {
        const char* what;
        const char* extra;  // objects added to the fixture
        float groundY, awayX;
    };
    const Case cases[] = {
        {"on the ground it is placed on", "", 0, 0.2f},
        {"on a clearing a little above it", R"(,
  {"name": "Clearing", "position": [-1.5, 0.01, 2], "components": [
      {"type": "MeshRenderer", "shape": "box", "size": [4, 0.02, 4], "color": "#ffffff"} ]})", 0.02f, -0.3f},
    };
    for (const Case& c : cases) {
        std::string scene = kFixture;
        scene.insert(scene.rfind(']'), c.extra);
        RenderTestWorld w(160, 120);
        ASSERT_EQ(w.Load(scene), "") << c.what;
        OPEN_GL_OR_SKIP(w);
        w.Draw();
        Camera* cam = Camera::Main();
        // Just beside the sphere's foot, inside the shadow's disc but not behind the sphere.
        Rgb under = w.At(cam->WorldToScreenPoint({-1.5f, c.groundY, 1.55f}));
        Rgb away = w.At(cam->WorldToScreenPoint({c.awayX, c.groundY, 1.55f}));
        EXPECT_LT(Brightness(under) + 40, Brightness(away)) << c.what;
    }
}

// The interface pass lays vertex colour times texel over the world: a plain panel shows its own
// colour, a half see-through one blends half and half with what is behind it.
TEST(RenderedPixels, InterfacePanelsShowTheirColourOverTheWorld) {
    std::string scene = kFixture;
    scene.insert(scene.rfind(']'), R"(,
  {"name": "Ui", "components": [{"type": "Canvas", "referenceResolution": [160, 120]}, {"type": "RectTransform"}], "children": [
      {"name": "Solid", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [10, 10], "sizeDelta": [40, 30]}, {"type": "Image", "color": "#20c040"}]},
      {"name": "Half", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [100, 60], "sizeDelta": [40, 40]}, {"type": "Image", "color": [1, 1, 1, 0.5]}]}]})");
    RenderTestWorld w(160, 120);
    w.engine->AddSystem(std::make_unique<InterfaceSystem>(*w.engine));
    ASSERT_EQ(w.Load(scene), "");
    OPEN_GL_OR_SKIP(w);
    SceneObject* halfPanel = w.engine->Find("Half");
    ASSERT_NE(halfPanel, nullptr);
    halfPanel->SetActive(false);
    w.engine->Frame(1 / 60.f);
    w.Draw();
    const Rgb behind = w.At(120, 80);
    halfPanel->SetActive(true);
    w.engine->Frame(1 / 60.f);
    w.Draw();
    const Rgb solid = w.At(30, 25), half = w.At(120, 80);
    EXPECT_NEAR(solid.r, 0x20, 2);
    EXPECT_NEAR(solid.g, 0xc0, 2);
    EXPECT_NEAR(solid.b, 0x40, 2);
    EXPECT_NEAR(half.r, (behind.r + 255) / 2, 3);
    EXPECT_NEAR(half.g, (behind.g + 255) / 2, 3);
    EXPECT_NEAR(half.b, (behind.b + 255) / 2, 3);
}

TEST(RenderedPixels, CamerasDrawInDepthOrderAndClearModesDecideWhatShowsThrough) {
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(kFixture), "");
    OPEN_GL_OR_SKIP(w);
    Camera* cam = Camera::Main();
    Vec3 box = cam->WorldToScreenPoint({1.5f, 1, 3});
    ASSERT_EQ(w.Load(R"({"objects": [ {"name": "Level", "position": [0, 1, -5], "components": [
        {"type": "Camera", "depth": 3, "clearMode": 1, "background": "#00ff00"} ]} ]})", "Level"), "");
    Camera* level = w.engine->Find("Level")->GetComponent<Camera>();
    struct Case {
        Camera::ClearMode mode;
        bool boxShows;
    } cases[] = {{Camera::ClearMode::SolidColor, false}, {Camera::ClearMode::DepthOnly, true}, {Camera::ClearMode::Sky, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        level->clearMode = c.mode;
        w.Draw();
        // A camera draws its own scene only: the level camera, in the same place, leaves out the
        // first scene's box, which shows only through a level camera that clears depth alone.
        EXPECT_EQ(Reddish(w.At(box)), c.boxShows);
        Rgb top = w.At(80, 115);
        if (c.mode == Camera::ClearMode::SolidColor) EXPECT_TRUE(top.g > 200 && top.r < 40 && top.b < 40);
        else EXPECT_TRUE(SkyLike(top));
    }
    // Moved away, the solid level camera hides the map camera's view completely.
    level->clearMode = Camera::ClearMode::SolidColor;
    level->object().SetPosition({0, 500, 0});
    w.Draw();
    EXPECT_FALSE(Reddish(w.At(box)));
    Rgb c = w.At(box);
    EXPECT_TRUE(c.g > 200 && c.r < 40);
    EXPECT_EQ(w.renderer->stats().cameras, 1) << "cameras under a clearing one are skipped";
}

TEST(RenderedPixels, ACameraLeavesOutWhatAnotherSceneHoldsInItsView) {
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(kFixture), "");
    OPEN_GL_OR_SKIP(w);
    Camera* cam = Camera::Main();
    Vec3 box = cam->WorldToScreenPoint({1.5f, 1, 3});
    // A level far above, with a green box right in front of the first camera's red one.
    ASSERT_EQ(w.Load(R"({"objects": [
        {"name": "Level", "position": [0, 500, 0], "components": [ {"type": "Camera", "depth": 3, "clearMode": 2} ]},
        {"name": "Intruder", "position": [1.5, 1, 1.5], "components": [ {"type": "MeshRenderer", "shape": "box", "color": "#00ff00", "castShadow": true} ]} ]})",
                     "Level"),
              "");
    auto green = [](Rgb c) { return c.g > 150 && c.r < 80; };
    // Moving meshes are drawn one by one; still ones are merged after a while: both ways.
    for (int frame = 0; frame < 40; ++frame) {
        w.Draw();
        if (frame == 0 || frame == 39) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(Reddish(w.At(box)));
        }
    }
    // Its own camera, in the same place, does show it.
    w.engine->Find("Level")->SetPosition(cam->object().position());
    w.Draw();
    EXPECT_TRUE(green(w.At(box)));
}

TEST(RenderedPixels, GrayscaleAmountGreysOnlyThatSpritesOwnMaterial) {
    RenderTestWorld w(160, 120);
    w.Write("recipes/red.json", R"({"kind": "checker", "size": 8, "scale": 1, "colors": ["#e82020"]})");
    ASSERT_EQ(w.Load(R"({"objects": [
      {"name": "Cam", "position": [0, 0, -5], "components": [ {"type": "Camera", "clearMode": 1, "background": "#000000"} ]},
      {"name": "Left", "position": [-1.2, 0, 0], "components": [ {"type": "SpriteRenderer", "picture": "red", "size": [2, 2]} ]},
      {"name": "Right", "position": [1.2, 0, 0], "components": [ {"type": "SpriteRenderer", "picture": "red", "size": [2, 2]} ]} ]})"),
              "");
    OPEN_GL_OR_SKIP(w);
    Camera* cam = w.engine->Find("Cam")->GetComponent<Camera>();
    auto* left = w.engine->Find("Left")->GetComponent<SpriteRenderer>();
    auto* right = w.engine->Find("Right")->GetComponent<SpriteRenderer>();
    Vec3 lp = cam->WorldToScreenPoint({-1.2f, 0, 0}), rp = cam->WorldToScreenPoint({1.2f, 0, 0});
    struct Case {
        float amount;
        bool grey;
    } cases[] = {{1, true}, {0.5f, false}, {0, false}, {-0.5f, false}, {1.5f, true}};
    w.Draw();
    Rgb atZero = w.At(lp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        left->material().SetFloat("_GrayscaleAmount", c.amount);
        w.Draw();
        Rgb l = w.At(lp), r = w.At(rp);
        EXPECT_EQ(Grey(l), c.grey);
        EXPECT_TRUE(Reddish(r)) << "the other sprite keeps its colour";
        if (c.amount <= 0) {
            EXPECT_EQ(l.r, atZero.r);  // below 0 looks like 0
            EXPECT_EQ(l.g, atZero.g);
        }
    }
    EXPECT_FLOAT_EQ(right->material().GetFloat("_GrayscaleAmount"), 0);
}

// Enough casters that the frame's effect quads go up in more than one piece: the nearest shadow,
// drawn last, lies in the last piece. Told the framebuffer, the renderer draws the same.
TEST(RenderedPixels, ShadowsPastTheFirstUploadPieceStillShow) {
    std::string scene = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -5], "components": [ {"type": "Camera", "fieldOfView": 60} ]},
  {"name": "Sun", "rotation": [50, 20, 0], "components": [ {"type": "Light"} ]},
  {"name": "Sky", "components": [ {"type": "Sky", "sun": "Sun", "cloudCover": 0, "fog": false} ]},
  {"name": "Floor", "components": [ {"type": "MeshRenderer", "shape": "plane", "size": [80, 1, 80], "color": "#ffffff"} ]},
  {"name": "Floater", "position": [-1.5, 0.8, 2], "components": [
      {"type": "MeshRenderer", "shape": "sphere", "size": [0.6, 0.6, 0.6], "color": "#3050ff", "castShadow": true, "shadowSize": 1.2} ]})";
    for (int i = 0; i < 60; ++i)
        scene += R"(,
  {"name": "Far)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-12 + i * 0.4) + R"(, 0.3, 25], "components": [
      {"type": "MeshRenderer", "shape": "box", "size": [0.2, 0.2, 0.2], "castShadow": true, "shadowSize": 0.3} ]})";
    scene += "\n]}";
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(scene), "");
    OPEN_GL_OR_SKIP(w);
    Camera* cam = Camera::Main();
    const Vec3 under = cam->WorldToScreenPoint({-1.5f, 0, 1.55f}), away = cam->WorldToScreenPoint({0.2f, 0, 1.55f});
    for (bool told : {false, true}) {
        if (told) w.renderer->DrawInto(w.surface->framebuffer());
        w.Draw();
        EXPECT_LT(Brightness(w.At(under)) + 40, Brightness(w.At(away))) << (told ? "told the framebuffer" : "asked for it");
        EXPECT_TRUE(SkyLike(w.At(80, 115))) << (told ? "told the framebuffer" : "asked for it");
    }
}

// Edge smoothing marks its flat pixels in the target's depth and smooths only the rest; a
// target without depth gets the one full pass. Both must give the same picture, and one that
// is not the unsmoothed one.
TEST(RenderedPixels, EdgeSmoothingGivesOnePictureWithOrWithoutATargetDepth) {
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(kFixture), "");
    OPEN_GL_OR_SKIP(w);
    w.surface->MakeCurrent();
    GLuint colourOnly = 0, colour = 0;
    glGenFramebuffers(1, &colourOnly);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 160, 120);
    glBindFramebuffer(GL_FRAMEBUFFER, colourOnly);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    auto draw = [&](Renderer::EdgeSmoothing mode, GLuint target) {
        w.renderer->SetEdgeSmoothing(mode);
        w.renderer->DrawInto(target);
        w.engine->Render();
        std::vector<uint8_t> rgba(160 * 120 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    const auto marked = draw(Renderer::EdgeSmoothing::On, w.surface->framebuffer());
    EXPECT_TRUE(w.renderer->stats().edgeSmoothing);
    const auto onePass = draw(Renderer::EdgeSmoothing::On, colourOnly);
    const auto plain = draw(Renderer::EdgeSmoothing::Off, w.surface->framebuffer());
    EXPECT_TRUE(marked == onePass) << "the marked smoothing changed the picture";
    EXPECT_FALSE(marked == plain) << "nothing was smoothed";
    glDeleteFramebuffers(1, &colourOnly);
    glDeleteRenderbuffers(1, &colour);
}

// Still meshes are merged; one that moves is drawn by itself until it has kept still a while.
// How long it has kept still is found again when the renderers before it go.
TEST(RenderedPixels, AMovingMeshLeavesTheMergedOnesUntilItKeepsStillAgain) {
    RenderTestWorld w(160, 120);
    ASSERT_EQ(w.Load(R"({"objects": [
  {"name": "Early", "position": [0, -50, 0], "components": [ {"type": "MeshRenderer", "shape": "box"} ]} ]})", "Early"), "");
    ASSERT_EQ(w.Load(kFixture), "");
    OPEN_GL_OR_SKIP(w);
    SceneObject* box = w.engine->Find("RedBox");
    auto rebuilds = [&] {
        w.Draw();
        return w.renderer->stats().mergeRebuilds;
    };
    EXPECT_GT(rebuilds(), 0);
    EXPECT_EQ(rebuilds(), 0) << "nothing changed";
    Vec3 p = box->position();
    for (int frame = 0; frame < 5; ++frame) {
        p.x -= 0.1f;
        box->SetPosition(p);
        // The scene going may rebuild what it shared; after it, the box still counts as moving.
        if (frame == 2) {
            ASSERT_TRUE(w.engine->UnloadScene("Early"));
            w.engine->Frame(1 / 60.f);  // its renderer is gone from the list after the frame
            rebuilds();
            continue;
        }
        EXPECT_EQ(rebuilds(), frame == 0 ? 1 : 0) << "moving, frame " << frame;
    }
    EXPECT_TRUE(Reddish(w.At(Camera::Main()->WorldToScreenPoint(p))));
    int still = 1;
    while (rebuilds() == 0 && still < 100) ++still;
    EXPECT_EQ(still, render_internal::kQuietFrames) << "frames kept still before it was merged again";
    EXPECT_TRUE(Reddish(w.At(Camera::Main()->WorldToScreenPoint(p))));
}

// The window's first frame is prepared while its context is still being made: that work must
// need no context, and the frame must then draw what an ordinary first frame draws.
TEST(RenderedPixels, AFramePreparedAheadOfItsContextDrawsTheSame) {
    RenderTestWorld plain(160, 120), ahead(160, 120);
    ASSERT_EQ(plain.Load(kFixture), "");
    ASSERT_EQ(ahead.Load(kFixture), "");
    OPEN_GL_OR_SKIP(plain);
    plain.Draw();
    const int merged = plain.renderer->stats().mergeRebuilds;
    ASSERT_GT(merged, 0);

    std::string why;
    ahead.surface = OffscreenSurface::Create(160, 120, 0, why);
    ASSERT_TRUE(ahead.surface) << why;
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    ahead.renderer = ahead.engine->AddSystem(std::make_unique<Renderer>(*ahead.engine));
    ahead.renderer->PrepareAhead();
    ahead.Draw();
    EXPECT_EQ(ahead.renderer->stats().mergeRebuilds, merged) << "the merged meshes prepared ahead were not all sent";
    EXPECT_TRUE(ahead.pixels == plain.pixels) << "the frame prepared ahead drew another picture";
    // Later frames find nothing left to send.
    ahead.Draw();
    EXPECT_EQ(ahead.renderer->stats().mergeRebuilds, 0);
    EXPECT_TRUE(ahead.pixels == plain.pixels);
}
