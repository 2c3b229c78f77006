#include <gtest/gtest.h>

#include <algorithm>

#include "DrawListRaster.h"
#include "UiWorld.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPicture.h"

using namespace platform;
using bttest::UiWorld;

namespace {

// A picture with a red bottom half and a blue top half (rows run bottom up).
struct TwoTonePicture : UiPicture {
    CpuTexture tex;
    TwoTonePicture(int w, int h) {
        tex.width = w;
        tex.height = h;
        tex.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &tex.rgba[(size_t(y) * w + x) * 4];
                bool top = y >= h / 2;
                p[0] = top ? 0 : 255;
                p[1] = 0;
                p[2] = top ? 255 : 0;
                p[3] = 255;
            }
        tex.version = 1;
    }
    const CpuTexture* texture() const override { return &tex; }
};

int MaxAlpha(const UiDrawList& l) {
    int a = 0;
    for (auto& v : l.vertices) a = std::max(a, int(v.a));
    return a;
}

UiRect VertexBounds(const UiDrawList& l) {
    UiRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (auto& v : l.vertices) {
        r.min = {std::min(r.min.x, v.x), std::min(r.min.y, v.y)};
        r.max = {std::max(r.max.x, v.x), std::max(r.max.y, v.y)};
    }
    return r;
}

}  // namespace

// Fading a graphic with a tween, or a canvas group above it, fades its vertices.
TEST(DrawList, GraphicsFadeWithTheirAlphaAndTheirGroups) {
    struct Case {
        const char* name;
        bool text;
        float fadeTo;        // a linear FadeTo over 1 s, looked at after half of it
        float groupAlphas[2];
        float want;          // vertex alpha, 0..1
    } cases[] = {
        {"image half way through a fade out", false, 0, {1, 1}, 0.5f},
        {"label half way through a fade out", true, 0, {1, 1}, 0.5f},
        {"image under two half groups", false, 1, {0.5f, 0.5f}, 0.25f},
        {"label fading under a group", true, 0.2f, {0.5f, 1}, 0.5f * 0.6f},
        {"group at zero hides everything", false, 1, {0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        SceneObject* outer = w.Element("Outer", nullptr, {0, 0}, {600, 400});
        outer->AddComponent<CanvasGroup>()->alpha = c.groupAlphas[0];
        SceneObject* inner = w.Element("Inner", outer, {0, 0}, {600, 400});
        inner->AddComponent<CanvasGroup>()->alpha = c.groupAlphas[1];
        SceneObject* o = w.Element("Graphic", inner, {0, 0}, {500, 200});
        Graphic* g;
        if (c.text) {
            auto* t = o->AddComponent<Text>();
            t->text = "Fading";
            t->color = {1, 1, 1, 1};
            g = t;
        } else {
            g = o->AddComponent<Image>();
        }
        w.Frame();
        EXPECT_EQ(MaxAlpha(w.ui->drawList()), std::lround(255 * c.groupAlphas[0] * c.groupAlphas[1]));
        w.engine->tweens().FadeTo(*g, c.fadeTo, 1.f, Ease::Linear);
        for (int i = 0; i < 31; ++i) w.Frame();  // the last frame applies the tween at 0.5 s
        EXPECT_NEAR(g->alpha(), (1 + c.fadeTo) / 2, 1e-4f);
        EXPECT_NEAR(MaxAlpha(w.ui->drawList()) / 255.f, c.want, 1.f / 255);
        if (c.want == 0) {
            EXPECT_TRUE(w.ui->drawList().vertices.empty());
        }
    }
}

// A typical screen: a rounded panel with a border and shadow, plain and rich labels at several
// sizes, a button with an outlined label, a faded group, a picture, and an overlay canvas.
// Everything but the picture comes from the one atlas, so it takes few draw calls.
TEST(DrawList, ATypicalScreenNeedsAtMostFourDrawCallsAndIsWellFormed) {
    UiWorld w(1280, 720);
    TwoTonePicture pic(64, 64);
    SceneObject* panel = w.Panel("Panel", nullptr, {0, 0}, {1200, 800});
    auto* pi = panel->GetComponent<Image>();
    pi->cornerRadius = 48;
    pi->borderWidth = 6;
    pi->shadowColor = {0, 0, 0, 0.3f};
    const char* texts[] = {"Wilderness Survival", "Build the fire and swipe to start it",
                           "<b>Bold</b> <color=orange>and</color> <size=80>big</size>"};
    float sizes[] = {96, 40, 52};
    for (int i = 0; i < 3; ++i) {
        auto* t = w.Element("Text" + std::to_string(i), panel, {0, 300.f - i * 130}, {1100, 120})->AddComponent<Text>();
        t->text = texts[i];
        t->fontSize = sizes[i];
        t->rich = i == 2;
    }
    w.Panel("Badge", panel, {-350, -200}, {200, 200})->GetComponent<Image>()->picture = &pic;
    SceneObject* button = w.Panel("Play", panel, {300, -260}, {360, 130});
    button->GetComponent<Image>()->cornerRadius = 65;
    button->AddComponent<Button>();
    auto* label = w.Element("Label", button, {0, 0}, {360, 130})->AddComponent<Text>();
    label->text = "PLAY";
    label->fontSize = 64;
    label->outlineWidth = 4;
    SceneObject* faded = w.Panel("Faded", panel, {0, -100}, {300, 80});
    faded->AddComponent<CanvasGroup>()->alpha = 0.4f;
    SceneObject* overlay = w.engine->CreateObject("Overlay");
    overlay->AddComponent<Canvas>()->sortOrder = 10;
    auto* veil = w.engine->CreateObject("Veil", overlay);
    auto* vr = veil->AddComponent<RectTransform>();
    vr->anchorMin = {0, 0};
    vr->anchorMax = {1, 1};
    vr->sizeDelta = {0, 0};
    veil->AddComponent<Image>()->color = {0, 0, 0, 0.2f};
    w.Frame();

    const UiDrawList& l = w.ui->drawList();
    EXPECT_LE(l.batches.size(), 4u);
    EXPECT_GE(l.batches.size(), 3u);  // the picture sits between atlas quads
    // The batches cover every index once, in order, and every index names a vertex.
    uint32_t next = 0;
    for (const auto& b : l.batches) {
        ASSERT_NE(b.texture, nullptr);
        EXPECT_EQ(b.firstIndex, next);
        EXPECT_EQ(b.indexCount % 3, 0u);
        next += b.indexCount;
    }
    EXPECT_EQ(next, l.indices.size());
    for (uint32_t i : l.indices) ASSERT_LT(i, l.vertices.size());
    for (const auto& v : l.vertices) {
        ASSERT_GE(v.u, 0.f);
        ASSERT_LE(v.u, 1.f);
        ASSERT_GE(v.v, 0.f);
        ASSERT_LE(v.v, 1.f);
    }
    // The overlay canvas is drawn last.
    EXPECT_EQ(l.vertices.back().a, std::lround(0.2f * 255));
}

// Looking at the pixels: a rounded panel leaves its corners empty, a picture is drawn the
// right way up inside its rectangle, and a scaled element shrinks around its pivot.
TEST(DrawList, PixelsShowRoundCornersUprightPicturesAndScaleAroundThePivot) {
    UiWorld w(400, 300);  // 0.2407 px per unit: make the elements large
    float s = w.canvas->scaleFactor();
    SceneObject* panel = w.Panel("Panel", nullptr, {0, 0}, {240 / s, 160 / s});  // 240 x 160 px at 80..320, 70..230
    auto* img = panel->GetComponent<Image>();
    img->color = {0, 1, 0, 1};
    img->cornerRadius = 40 / s;
    TwoTonePicture pic(16, 16);
    SceneObject* badge = w.Panel("Badge", nullptr, {0, 0}, {60 / s, 60 / s});  // 170..230, 120..180
    badge->GetComponent<Image>()->picture = &pic;
    w.Frame();
    bttest::Raster r(400, 300);
    r.Draw(w.ui->drawList());
    auto green = [&](int x, int y) { return r.at(x, y)[1]; };
    EXPECT_LT(green(81, 71), 0.05f);     // the very corner is cut away
    EXPECT_GT(green(200, 72), 0.95f);    // the middle of the bottom edge is filled
    EXPECT_GT(green(82, 150), 0.95f);    // and of the left edge
    EXPECT_LT(green(78, 150), 0.05f);    // nothing outside
    EXPECT_GT(green(92, 82), 0.95f);     // inside the corner's curve
    EXPECT_GT(r.at(200, 125)[0], 0.95f);  // the picture's bottom row is red
    EXPECT_GT(r.at(200, 175)[2], 0.95f);  // its top row blue

    struct Case {
        Vec2 pivot;
        UiRect want;  // pixel bounds of the panel's vertices at half scale
    } cases[] = {
        {{0.5f, 0.5f}, {{140, 110}, {260, 190}}},
        {{0, 0}, {{80, 70}, {200, 150}}},
    };
    for (const auto& c : cases) {
        UiWorld w2(400, 300);
        SceneObject* p = w2.Element("P", nullptr, {0, 0}, {240 / s, 160 / s});
        auto* rt = p->GetComponent<RectTransform>();
        rt->pivot = c.pivot;
        rt->SetAnchoredPosition({(c.pivot.x - 0.5f) * 240 / s, (c.pivot.y - 0.5f) * 160 / s});
        p->AddComponent<Image>();
        p->SetLocalScale({0.5f, 0.5f, 1});
        w2.Frame();
        UiRect b = VertexBounds(w2.ui->drawList());
        EXPECT_NEAR(b.min.x, c.want.min.x, 1e-2f);
        EXPECT_NEAR(b.min.y, c.want.min.y, 1e-2f);
        EXPECT_NEAR(b.max.x, c.want.max.x, 1e-2f);
        EXPECT_NEAR(b.max.y, c.want.max.y, 1e-2f);
        // And it catches the pointer only where it is drawn now.
        Vec2 inside = c.want.center(), outside{c.want.max.x + 5, c.want.max.y + 5};
        EXPECT_EQ(w2.ui->Raycast(inside), p);
        EXPECT_EQ(w2.ui->Raycast(outside), nullptr);
    }
}

// A group that draws on top lifts its branch over later siblings and other branches of its
// canvas, both in the picture and for pointer hits, and drops back when switched off.
TEST(DrawList, ABranchOnTopDrawsOverLaterSiblingsAndCatchesPointersFirst) {
    UiWorld w(400, 300);
    float s = w.canvas->scaleFactor();
    // In pixels: Lifted 130..230 red with Chip 170..190 blue on it, Later 170..270 green,
    // Cover 210..230 white in a branch after the tray's; all 100..200 high but Chip.
    SceneObject* tray = w.Element("Tray", nullptr, {0, 0}, {400 / s, 300 / s});
    SceneObject* lifted = w.Panel("Lifted", tray, {-20 / s, 0}, {100 / s, 100 / s});
    lifted->GetComponent<Image>()->color = {1, 0, 0, 1};
    SceneObject* chip = w.Panel("Chip", lifted, {0, 0}, {20 / s, 20 / s});
    chip->GetComponent<Image>()->color = {0, 0, 1, 1};
    SceneObject* later = w.Panel("Later", tray, {20 / s, 0}, {100 / s, 100 / s});
    later->GetComponent<Image>()->color = {0, 1, 0, 1};
    SceneObject* cover = w.Panel("Cover", nullptr, {20 / s, 0}, {20 / s, 100 / s});
    auto* group = lifted->AddComponent<CanvasGroup>();

    struct Case {
        int x;
        const char* below;  // colour and hit in its place
        const char* above;  // and on top
    };
    const Case cases[] = {{200, "Later", "Lifted"}, {180, "Later", "Chip"}, {220, "Cover", "Lifted"}, {150, "Lifted", "Lifted"}};
    auto colour = [](const float* p) {
        if (p[0] > 0.95f && p[1] > 0.95f && p[2] > 0.95f) return "Cover";
        if (p[0] > 0.95f) return "Lifted";
        if (p[1] > 0.95f) return "Later";
        if (p[2] > 0.95f) return "Chip";
        return "-";
    };
    for (bool onTop : {false, true, false}) {
        SCOPED_TRACE(onTop ? "on top" : "in its place");
        group->drawOnTop = onTop;
        w.Frame();
        bttest::Raster r(400, 300);
        r.Draw(w.ui->drawList());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.x);
            std::string want = onTop ? c.above : c.below;
            EXPECT_EQ(colour(r.at(c.x, 150)), want);
            SceneObject* hit = w.ui->Raycast({static_cast<float>(c.x), 150});
            EXPECT_EQ(hit ? hit->name() : "-", want);
        }
    }
    (void)chip;
    (void)later;
    (void)cover;
}
