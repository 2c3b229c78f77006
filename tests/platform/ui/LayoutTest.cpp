#include <gtest/gtest.h>

#include <cmath>

#include "UiWorld.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using bttest::UiWorld;

namespace {

void ExpectRect(UiRect got, UiRect want, float eps = 1e-2f) {
    EXPECT_NEAR(got.min.x, want.min.x, eps);
    EXPECT_NEAR(got.min.y, want.min.y, eps);
    EXPECT_NEAR(got.max.x, want.max.x, eps);
    EXPECT_NEAR(got.max.y, want.max.y, eps);
}

}  // namespace

TEST(Layout, ScaleFactorWeighsWidthAndHeightOnALogScale) {
    struct Case {
        int w, h;
        float match;
        float want;
    } cases[] = {
        {1920, 1080, 0.5f, 1.f},
        {1280, 720, 0.5f, 2.f / 3.f},
        {800, 1280, 0.5f, std::sqrt(800.f / 1920.f * 1280.f / 1080.f)},  // 0.7027
        {3840, 2160, 0.5f, 2.f},
        {800, 1280, 0.f, 800.f / 1920.f},
        {800, 1280, 1.f, 1280.f / 1080.f},
    };
    for (const auto& c : cases) {
        UiWorld w(c.w, c.h);
        w.canvas->match = c.match;
        EXPECT_NEAR(w.canvas->scaleFactor(), c.want, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas covers the screen whatever its scale.
        auto* r = w.root->GetComponent<RectTransform>();
        ExpectRect(r->ScreenRect(), {{0, 0}, {float(c.w), float(c.h)}});
    }
}

// At 1280x720 a canvas unit is 2/3 of a pixel; anchors and pivot place each rectangle.
TEST(Layout, AnchorsAndPivotGiveThePixelRectangle) {
    const float s = 2.f / 3.f;
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        UiRect want;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200},
         {{640 - 150 * s, 360 - 100 * s}, {640 + 150 * s, 360 + 100 * s}}},
        {"bottom left, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50},
         {{20 * s, 30 * s}, {120 * s, 80 * s}}},
        {"top right, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100},
         {{1280 - 210 * s, 720 - 110 * s}, {1280 - 10 * s, 720 - 10 * s}}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
         {{20 * s, 20 * s}, {1280 - 20 * s, 720 - 20 * s}}},
        {"a bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {{0, 720 - 120 * s}, {1280, 720}}},
        {"pivot off centre moves the box, not the point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {100, 0}, {400, 100},
         {{640 + 0 * s, 360 - 100 * s}, {640 + 400 * s, 360}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w(1280, 720);
        SceneObject* o = w.Element("E", nullptr, c.pos, c.size, c.anchorMin, c.anchorMax, c.pivot);
        ExpectRect(o->GetComponent<RectTransform>()->ScreenRect(), c.want);
        // The object's world position is its pivot, in pixels.
        Vec2 pivotPx{c.want.min.x + c.pivot.x * c.want.width(), c.want.min.y + c.pivot.y * c.want.height()};
        EXPECT_NEAR(o->position().x, pivotPx.x, 1e-2f);
        EXPECT_NEAR(o->position().y, pivotPx.y, 1e-2f);
    }
}

TEST(Layout, ChildrenAreMeasuredAgainstTheirParentsRectangle) {
    UiWorld w(1920, 1080);
    // A panel on the left half, a button in its bottom right corner.
    SceneObject* panel = w.Element("Panel", nullptr, {0, 0}, {-100, -100}, {0, 0}, {0.5f, 1});
    SceneObject* button = w.Element("Button", panel, {-20, 20}, {200, 80}, {1, 0}, {1, 0}, {1, 0});
    ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), {{50, 50}, {910, 1030}});
    ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(), {{690, 70}, {890, 150}});
    // The parent's scale carries the child, around the parent's pivot.
    panel->SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(),
               {{480 + (690 - 480) * 0.5f, 540 + (70 - 540) * 0.5f}, {480 + (890 - 480) * 0.5f, 540 + (150 - 540) * 0.5f}});
}

// The transform is the truth: whichever way an element is moved, its anchored position and its
// world position in pixels agree afterwards.
TEST(Layout, AnchoredPositionAndWorldPositionFollowEachOther) {
    struct Case {
        const char* name;
        void (*move)(UiWorld&, SceneObject&);
        Vec2 wantAnchored;  // canvas units; the element is centred, 2/3 px per unit
    } cases[] = {
        {"SetAnchoredPosition", [](UiWorld&, SceneObject& o) { o.GetComponent<RectTransform>()->SetAnchoredPosition({90, -30}); },
         {90, -30}},
        {"field written directly, seen next frame",
         [](UiWorld& w, SceneObject& o) {
             o.GetComponent<RectTransform>()->anchoredPosition = {-60, 45};
             w.Frame();
         },
         {-60, 45}},
        {"world position set", [](UiWorld&, SceneObject& o) { o.SetPosition({640 + 60, 360 + 20, 0}); }, {90, 30}},
        {"tween of world Y to the screen's height",
         [](UiWorld& w, SceneObject& o) {
             w.engine->tweens().MoveAxisTo(o, 1, 720, 0.5f);
             for (int i = 0; i < 40; ++i) w.Frame();
         },
         {0, 540}},
        {"anchor tween", [](UiWorld& w, SceneObject& o) {
             w.engine->tweens().AnchorTo(*o.GetComponent<RectTransform>(), {300, 0}, 0.2f);
             for (int i = 0; i < 20; ++i) w.Frame();
         },
         {300, 0}},
        {"moved with its parent only", [](UiWorld& w, SceneObject& o) { o.parent()->SetPosition({640 + 100, 360, 0}); },
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w(1280, 720);
        SceneObject* holder = w.Element("Holder", nullptr, {0, 0}, {400, 400});
        SceneObject* o = w.Element("E", holder, {0, 0}, {100, 100});
        w.Frame();
        c.move(w, *o);
        w.Frame();
        Vec2 a = o->GetComponent<RectTransform>()->GetAnchoredPosition();
        EXPECT_NEAR(a.x, c.wantAnchored.x, 1e-2f);
        EXPECT_NEAR(a.y, c.wantAnchored.y, 1e-2f);
        Vec3 parent = holder->position();
        EXPECT_NEAR(o->position().x, parent.x + a.x * 2.f / 3.f, 1e-2f);
        EXPECT_NEAR(o->position().y, parent.y + a.y * 2.f / 3.f, 1e-2f);
    }
}

// On another screen an element keeps its offset from its anchors: a corner button stays in
// its corner.
TEST(Layout, AScreenChangeKeepsElementsAtTheirAnchors) {
    UiWorld w(1280, 720);
    SceneObject* corner = w.Element("Corner", nullptr, {-30, -30}, {120, 120}, {1, 1}, {1, 1}, {1, 1});
    w.Frame();
    w.engine->screen().width = 800;
    w.engine->screen().height = 1280;
    w.Frame();
    float s = w.canvas->scaleFactor();
    ExpectRect(corner->GetComponent<RectTransform>()->ScreenRect(),
               {{800 - 150 * s, 1280 - 150 * s}, {800 - 30 * s, 1280 - 30 * s}});
    Vec2 a = corner->GetComponent<RectTransform>()->GetAnchoredPosition();
    EXPECT_NEAR(a.x, -30, 1e-3f);
    EXPECT_NEAR(a.y, -30, 1e-3f);
}

// The frame's layout hands each element its parent's rectangle; an element measuring itself
// through its parents must find itself exactly where the frame put it, before and after the
// screen and the canvas change (stretched, pivoted and nested elements, a branch drawn on top,
// an object without a rectangle between two that have one).
TEST(Layout, TheFrameLaysOutAsEachElementMeasuresItself) {
    UiWorld w(1280, 720);
    SceneObject* panel = w.Element("Panel", nullptr, {40, -25}, {-80, -60}, {0, 0}, {1, 1}, {0.3f, 0.7f});
    SceneObject* bar = w.Element("Bar", panel, {0, 12}, {-20, 48}, {0, 1}, {1, 1}, {0.5f, 1});
    SceneObject* icon = w.Element("Icon", bar, {7.5f, 0}, {36, 36}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
    SceneObject* plain = w.engine->CreateObject("Plain", panel);
    SceneObject* under = w.Element("UnderPlain", plain, {3, 4}, {10, 10}, {0.2f, 0.2f}, {0.8f, 0.9f});
    SceneObject* popup = w.Element("Popup", panel, {-11, 13}, {300, 200}, {0.5f, 0.5f}, {0.5f, 0.5f});
    popup->AddComponent<CanvasGroup>()->drawOnTop = true;
    SceneObject* button = w.Element("Button", popup, {0, -30}, {-40, 60}, {0, 0}, {1, 0}, {0.5f, 0});
    const SceneObject* all[] = {panel, bar, icon, under, popup, button};

    auto check = [&](const char* when) {
        for (const SceneObject* o : all) {
            auto* r = o->GetComponent<RectTransform>();
            const Vec3 laid = o->localPosition();
            const Vec2 anchored = r->anchoredPosition;
            r->Sync();
            EXPECT_TRUE(o->localPosition() == laid) << o->name() << " " << when;
            EXPECT_TRUE(r->anchoredPosition == anchored) << o->name() << " " << when;
            const UiRect parent = RectTransform::RectOf(o->parent());
            const UiRect mine = r->LocalRect(), within = r->LocalRectWithin(parent);
            EXPECT_TRUE(mine.min == within.min && mine.max == within.max) << o->name() << " " << when;
        }
    };
    w.Frame();
    check("at first");
    w.engine->screen().width = 800;
    w.engine->screen().height = 1280;
    w.Frame();
    check("on a tall screen");
    // The canvas's own fields change its scale as the screen does.
    const float before = w.canvas->scaleFactor();
    w.canvas->match = 1;
    EXPECT_NEAR(w.canvas->scaleFactor(), 1280.f / 1080.f, 1e-5f);
    w.canvas->referenceResolution = {1000, 640};
    EXPECT_NEAR(w.canvas->scaleFactor(), 2.f, 1e-5f);
    EXPECT_NE(w.canvas->scaleFactor(), before);
    w.Frame();
    check("after the canvas changed");
    ExpectRect(w.root->GetComponent<RectTransform>()->ScreenRect(), {{0, 0}, {800, 1280}});
}

// A run that draws nothing leaves the end-of-frame layout to the next frame's start; whoever
// reads the elements in between, after asking for it, finds them where a drawn run has them.
TEST(Layout, ARunThatDrawsNothingLaysOutWhenAskedAsADrawnRunDoes) {
    // Writes the field itself during the frame, which only a layout applies.
    struct Slide : Component {
        RectTransform* rect = nullptr;
        void Update() override { rect->anchoredPosition.x += 25; }
    };
    Vec3 seen[2];
    for (bool drawn : {true, false}) {
        UiWorld w(1280, 720, drawn);
        SceneObject* panel = w.Element("Panel", nullptr, {40, -25}, {300, 200});
        SceneObject* icon = w.Element("Icon", panel, {7.5f, 0}, {36, 36}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
        panel->AddComponent<Slide>()->rect = panel->GetComponent<RectTransform>();
        for (int i = 0; i < 3; ++i) w.Frame();
        w.ui->LayOutIfDue();
        seen[drawn] = icon->position();
        EXPECT_NEAR(panel->GetComponent<RectTransform>()->anchoredPosition.x, 40 + 3 * 25, 1e-4f) << drawn;
    }
    EXPECT_TRUE(seen[0] == seen[1]) << seen[0].x << " vs " << seen[1].x;
}
