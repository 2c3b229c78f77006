// The badge map as laid out in assets/scenes/Map.json: what the game flow and the player need of
// its art and layout. The flow's own timing is tested against a small fixture elsewhere; here
// the real scene is checked on landscape, upright and small screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/Registration.h"
#include "flow/EarnBadge.h"
#include "flow/MapMovement.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1 / 60.f;
const fs::path kAssets = fs::path(BT_TEST_DATA) / ".." / ".." / "assets";

// Parameter of the suite. PrintTo makes a failure name the screen, such as 800x480, instead of
// dumping bytes.
struct ScreenShape {
    int width, height;
    friend void PrintTo(const ScreenShape& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

// Loads the real map anew for each test and screen shape, with a broken level 1 beside it. SetUp
// leaves the play panel still parked above its place, so tests that need it landed run some
// seconds first.
class MapScene : public testing::TestWithParam<ScreenShape> {
protected:
    std::unique_ptr<Engine> e;
    std::unique_ptr<LogCapture> logs;
    // Process id and screen size together make the folder name, so tests running side by side
    // cannot delete each other's level.
    fs::path levels = fs::temp_directory_path() / ("bt-map-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));

    void SetUp() override {
        // Level 1 that cannot be opened, whatever levels the game has by now.
        fs::create_directories(levels);
        // The text is not valid JSON, so opening this level has to fail.
        std::ofstream(levels / "Scene1.json") << "{ this is not a scene";
        EngineConfig cfg;
        cfg.assetsDir = kAssets;
        // The extra folder must win over the assets for Scene1, while Map, which it does not hold,
        // still comes from the assets.
        cfg.extraSceneDirs = {levels};
        cfg.width = GetParam().width;
        cfg.height = GetParam().height;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        logs = std::make_unique<LogCapture>(e->log());
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        // The load is asked for first and its result read after one frame. A second frame then
        // runs with the map as the active scene.
        auto load = e->LoadSceneAdditive("Map");
        e->Frame(kDt);
        ASSERT_FALSE(load->failed()) << load->error();
        e->SetActiveScene(load->scene());
        e->Frame(kDt);
    }
    void TearDown() override {
        // The capture hangs on the engine's log and goes first; the folder goes last, when no
        // engine can read from it.
        logs.reset();
        e.reset();
        fs::remove_all(levels);
    }
    void RunFor(double seconds) {
        // The small tolerance in the loop keeps a rounding error in the summed time from adding
        // one more frame.
        double end = e->time().time + seconds;
        while (e->time().time < end - 1e-6) e->Frame(kDt);
    }
    // "Interface/PlayPanel/PlayButton" is split at the first slash: the engine finds "Interface"
    // and FindChild gets "PlayPanel/PlayButton". A name without a slash gives the root itself, and
    // a missing root gives null.
    SceneObject* Obj(const std::string& path) {
        auto slash = path.find('/');
        SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    flow::MapMovement& map() { return *Obj("Map")->GetComponent<flow::MapMovement>(); }
    UiRect ScreenRect(SceneObject* o) { return o->GetComponent<RectTransform>()->ScreenRect(); }
    // Where the play panel, or a part of it, drops to: its place in the layout (the panel
    // starts parked above it).
    UiRect LaidOut(SceneObject* o) {
        UiRect r = ScreenRect(o);
        // How far the panel is above its layout place right now. With the panel 500 up, both edges
        // come down by 500; once it has landed the difference is 0, so the result holds at any
        // moment of the drop. It fits only objects that move with the panel.
        float up = map().goPlayPanel->position().y - map().playPanelStart.y;
        r.min.y -= up;
        r.max.y -= up;
        return r;
    }
};

// Rectangles that merely share an edge do not count as overlapping.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    // The part of the segment still inside every slab so far, as fractions of the way from a to b.
    // Each axis can only narrow it. From (0,0,0) to (10,0,0) with a box spanning x 4 to 6 and y
    // and z -1 to 1, x leaves 0.4 to 0.6 and the segment hits.
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        float d = b[i] - a[i];
        // Along this axis the segment hardly moves, so dividing by d would be useless: it is
        // either between the two faces all the way or misses the box.
        if (std::fabs(d) < 1e-6f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float u = (lo[i] - a[i]) / d, v = (hi[i] - a[i]) / d;
        // When the segment runs towards smaller values it meets the high face first, so entry and
        // exit change places.
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        // It would leave one slab before entering another, so it is never in all three at once.
        if (t0 > t1) return false;
    }
    return true;
}

// The world box round a renderer's mesh.
void WorldBox(const MeshRenderer& r, Vec3& lo, Vec3& hi) {
    const MeshData& m = r.mesh();
    // Starts inside out, so the first corner sets both ends on every axis.
    lo = Vec3::One() * 1e9f;
    hi = Vec3::One() * -1e9f;
    // The three bits of c choose the corner: c = 5 has bits 1 and 4 set and takes max x, min y,
    // max z. All eight are transformed because a turned object can have any of them outermost. The
    // result is aligned to the world axes and may be larger than the mesh.
    for (int c = 0; c < 8; ++c) {
        Vec3 p{c & 1 ? m.boundsMax.x : m.boundsMin.x, c & 2 ? m.boundsMax.y : m.boundsMin.y, c & 4 ? m.boundsMax.z : m.boundsMin.z};
        Vec3 w = r.object().TransformPoint(p);
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], w[i]);
            hi[i] = std::max(hi[i], w[i]);
        }
    }
}

// The object itself counts as under root, as the walk begins with o and not with its parent.
bool Under(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

}  // namespace

// The generated names, such as 800x1280, hold only letters and digits, as GoogleTest requires of a
// parameter name.
INSTANTIATE_TEST_SUITE_P(Screens, MapScene,
                         testing::Values(ScreenShape{1280, 720}, ScreenShape{800, 1280}, ScreenShape{1080, 2400},
                                         ScreenShape{1536, 2048}, ScreenShape{800, 480}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

TEST_P(MapScene, PostsCarryTheSixBadgesInOrderAllGreyAtStart) {
    const char* pictures[] = {"badge_survival", "badge_cooking", "badge_rafting", "badge_engineering", "badge_archery", "badge_gymnastics"};
    // Asserted because the loop below indexes six posts.
    ASSERT_EQ(map().BadgePosts.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        auto* sprite = map().BadgePosts[k]->GetComponentInChildren<SpriteRenderer>();
        ASSERT_NE(sprite, nullptr) << "post " << k;
        ASSERT_NE(sprite->picture, nullptr) << "post " << k;
        EXPECT_EQ(sprite->picture->ref(), pictures[k]) << "post " << k;
        ASSERT_NE(sprite->drawMaterial(), nullptr);
        EXPECT_FLOAT_EQ(sprite->drawMaterial()->GetFloat("_GrayscaleAmount"), 1) << "post " << k << " starts in colour";
    }
}

// The camera's offset from post 0 is the view of every post: each badge must be on screen,
// clear of the play panel and the banner strip, with nothing in the way.
TEST_P(MapScene, EveryPostIsInViewFromTheSharedCameraOffset) {
    const float w = static_cast<float>(e->screen().width), h = static_cast<float>(e->screen().height);
    Camera& cam = *map().mainCamera;
    EXPECT_EQ(cam.object().tag(), "MainCamera");
    // The panel is still parked at this point, so its landing place is worked out and not read
    // from the screen.
    UiRect panel = LaidOut(map().goPlayPanel);
    Scene* scene = e->FindScene("Map");
    std::vector<MeshRenderer*> renderers;
    for (size_t i = 0; i < scene->rootCount(); ++i)
        for (MeshRenderer* r : scene->root(i)->GetComponentsInChildren<MeshRenderer>()) renderers.push_back(r);

    for (size_t k = 0; k < 6; ++k) {
        SceneObject* post = map().BadgePosts[k];
        auto* sprite = post->GetComponentInChildren<SpriteRenderer>();
        Vec3 eye = post->position() + map().cameraDelta;
        // The camera is put straight at the spot from which this post is viewed; no frame runs in
        // between that could move it back.
        cam.object().SetPosition(eye);
        Vec3 centre = sprite->object().position();
        // Half the sign's height and width along its own axes, so the four corners are right even
        // for a tilted sign.
        Vec3 up = sprite->object().up() * (sprite->size.y / 2), side = sprite->object().right() * (sprite->size.x / 2);
        for (Vec3 p : {centre, centre + up + side, centre + up - side, centre - up + side, centre - up - side}) {
            // A positive z means the point is in front of the camera; without that check, x and y
            // could look fine for a point behind it. On an 800x480 screen, x must lie between 16
            // and 784 and y above 57.6.
            Vec3 s = cam.WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0) << "post " << k;
            EXPECT_GT(s.x, 0.02f * w) << "post " << k;
            EXPECT_LT(s.x, 0.98f * w) << "post " << k;
            EXPECT_GT(s.y, 0.12f * h) << "post " << k << " under the banner strip";
            EXPECT_LT(s.y, panel.min.y) << "post " << k << " behind the play panel";
            for (MeshRenderer* r : renderers) {
                // The post's own meshes are skipped, since the sign hangs on them and the line of
                // sight ends there. Inactive objects hide nothing.
                if (Under(&r->object(), post) || !r->object().activeInHierarchy()) continue;
                Vec3 lo, hi;
                WorldBox(*r, lo, hi);
                // The segment runs from the camera to the point on the sign, so objects behind the
                // sign do not count.
                EXPECT_FALSE(SegmentHitsBox(eye, p, lo, hi)) << r->object().path() << " hides post " << k;
            }
        }
    }
}

// The map stays loaded under every level, and levels are built round the origin: none of the
// map may come within sight of a level's camera.
TEST_P(MapScene, TheMapLiesFarFromWhereLevelsAreBuilt) {
    Scene* scene = e->FindScene("Map");
    for (size_t i = 0; i < scene->rootCount(); ++i)
        for (MeshRenderer* r : scene->root(i)->GetComponentsInChildren<MeshRenderer>(true)) {
            Vec3 lo, hi;
            WorldBox(*r, lo, hi);
            // Clamping 0 into each range gives the point of the box closest to the origin: a range
            // of 1200 to 1300 gives 1200, and one of -5 to 5 gives 0. Measuring that point, not
            // the centre, also catches a large mesh that reaches towards the levels.
            Vec3 nearest{std::clamp(0.f, lo.x, hi.x), std::clamp(0.f, lo.y, hi.y), std::clamp(0.f, lo.z, hi.z)};
            EXPECT_GT(nearest.Length(), 1000) << r->object().path();
        }
}

TEST_P(MapScene, PlayPanelFitsParksOffScreenAndKeepsItsButtonClear) {
    const float w = static_cast<float>(e->screen().width), h = static_cast<float>(e->screen().height);
    UiRect panel = LaidOut(map().goPlayPanel);
    EXPECT_GE(panel.min.x, 0);
    EXPECT_LE(panel.max.x, w);
    EXPECT_LE(panel.max.y, h);
    // Raised by the park height, the panel's lower edge must reach the top of the screen: with
    // that edge at 200 on a screen 480 high, at least 280 is needed.
    EXPECT_GE(panel.min.y + flow::MapMovement::kParkHeight, h) << "the parked panel shows at the top of the screen";

    UiRect button = LaidOut(Obj("Interface/PlayPanel/PlayButton"));
    EXPECT_GE(std::min(button.width(), button.height()), 48) << "too small for a child's finger";
    // Two opposite corners inside are enough, as both rectangles are aligned to the screen.
    EXPECT_TRUE(panel.Contains(button.min) && panel.Contains(button.max));
    // Menu items do not travel with the panel, so they are taken where they stand and compared
    // with the button's landing place.
    for (auto* g : Obj("Interface/Menu")->GetComponentsInChildren<Graphic>())
        EXPECT_FALSE(Overlap(ScreenRect(&g->object()), button)) << g->object().path() << " covers the play button";
    for (auto* t : map().goPlayPanel->GetComponentsInChildren<Text>()) {
        UiRect r = LaidOut(&t->object());
        EXPECT_TRUE(panel.Contains(r.min) && panel.Contains(r.max)) << t->object().path();
        EXPECT_FALSE(Overlap(r, button)) << t->object().path();
    }
}

TEST_P(MapScene, TheAwardBurstsRoundTheSignOfTheAwardedPost) {
    auto* award = Obj("Valley/Award")->GetComponent<flow::EarnBadge>();
    // With an empty list, the loops below would pass without checking anything.
    ASSERT_FALSE(award->partSystems.empty());
    for (ParticleEffect* p : award->partSystems) EXPECT_FALSE(p->isPlaying()) << p->object().path();
    SceneObject* post = map().BadgePosts[3];
    // The bursts are measured against the sign, not the post's own origin.
    Vec3 sign = post->GetComponentInChildren<SpriteRenderer>()->object().position();
    award->EarnStart(post);
    e->Frame(kDt);
    for (ParticleEffect* p : award->partSystems) {
        EXPECT_TRUE(p->isPlaying()) << p->object().path();
        EXPECT_LT((p->object().position() - sign).Length(), 1.5f) << p->object().path() << " bursts away from the sign";
    }
}

// A level that cannot be opened: the press covers the screen, and the map comes back uncovered
// with its play panel in place.
TEST_P(MapScene, PlayWithoutALevelComesBackToTheMap) {
    RunFor(3);
    ASSERT_TRUE(map().goPlayPanel->activeSelf());
    float laidOut = map().playPanelStart.y;
    // The panel has landed by now, so the button's present rectangle is the right one. The press
    // goes in as a finger and not through a direct click, so anything lying over the button would
    // make the test fail.
    Vec2 c = ScreenRect(Obj("Interface/PlayPanel/PlayButton")).center();
    e->input().FingerDown(0, c);
    e->Frame(kDt);
    // Down and up fall in separate frames, so the interface sees a press and then a release.
    e->input().FingerUp(0, c);
    e->Frame(kDt);
    EXPECT_FALSE(map().goPlayPanel->activeSelf()) << "the press did not reach the play button";
    RunFor(1.0);
    SceneObject* overlay = Obj("Transition/Overlay");
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_TRUE(Obj("Transition/LevelPanel")->activeSelf());
    UiRect covered = ScreenRect(overlay);
    // The overlay is a rectangle, so holding two opposite corners of the screen means it covers
    // all of it.
    EXPECT_TRUE(covered.Contains({0, 0}) && covered.Contains({static_cast<float>(e->screen().width), static_cast<float>(e->screen().height)}));
    RunFor(4);
    EXPECT_TRUE(logs->Contains("Scene1")) << logs->Joined();
    // The player is told, in words a child's parent can read, and the card goes again.
    SceneObject* card = Obj("Interface/CannotOpen");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeInHierarchy());
    EXPECT_EQ(card->GetComponentInChildren<Text>()->text, "This badge can't be opened right now");
    UiRect cardRect = ScreenRect(card);
    EXPECT_TRUE(cardRect.min.x >= 0 && cardRect.max.x <= e->screen().width) << "the card fits the screen";
    // The banner is compared only when it is up; the card's other checks do not depend on it.
    if (SceneObject* banner = e->Find("AdBanner")) {
        EXPECT_FALSE(Overlap(cardRect, ScreenRect(banner))) << "the card hides the banner";
    }
    EXPECT_FALSE(Overlap(cardRect, LaidOut(map().goPlayPanel))) << "the card hides the play panel";
    // Uncovering is judged by the overlay's width, which must have shrunk below one pixel.
    EXPECT_LT(ScreenRect(overlay).width(), 1) << "the screen stays covered";
    EXPECT_FALSE(Obj("Transition/LevelPanel")->activeSelf());
    EXPECT_FALSE(Obj("Interface/Menu")->activeSelf());
    EXPECT_TRUE(map().goPlayPanel->activeSelf());
    EXPECT_NEAR(map().goPlayPanel->position().y, laidOut, 0.5f);
    // The card was already up before this wait, so a full showing time from here must see it gone.
    RunFor(flow::MapMovement::kCannotOpenSeconds);
    EXPECT_FALSE(card->activeInHierarchy());
    // The level's own failure is the only thing reported.
    for (auto& l : logs->lines())
        if ((l.rfind("error", 0) == 0 || l.rfind("warning", 0) == 0) && l.find("Scene1") == std::string::npos &&
            l.find("level 1") == std::string::npos)
            ADD_FAILURE() << l;
}

// On every screen the title stays clear of the banner, the play panel and the badge post, and what a child reads on the panel and the banner is whole and at least 16 px high.
TEST_P(MapScene, TitleKeepsClearAndTextIsReadable) {
    // Three seconds let the panel land and the banner appear.
    RunFor(3);
    const float w = static_cast<float>(e->screen().width), h = static_cast<float>(e->screen().height);
    SceneObject* banner = e->Find("AdBanner");
    ASSERT_NE(banner, nullptr) << "the banner is up by now";
    UiRect strip = ScreenRect(banner);
    UiRect panel = LaidOut(map().goPlayPanel);
    // Post 0, where the camera is: its board, pole and flag on screen.
    Camera& cam = *map().mainCamera;
    // Starts inside out like the world box, and grows to hold every projected corner.
    UiRect post{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (MeshRenderer* r : map().BadgePosts[0]->GetComponentsInChildren<MeshRenderer>()) {
        Vec3 lo, hi;
        WorldBox(*r, lo, hi);
        for (int c = 0; c < 8; ++c) {
            // The corners of each world box are projected, not the mesh itself, so the rectangle
            // can come out a little larger than what is drawn and the title is held to the
            // stricter limit.
            Vec3 q = cam.WorldToScreenPoint({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
            post.min = {std::min(post.min.x, q.x), std::min(post.min.y, q.y)};
            post.max = {std::max(post.max.x, q.x), std::max(post.max.y, q.y)};
        }
    }
    // Shows that at least one mesh was measured. An untouched inside-out rectangle overlaps
    // nothing, and the title check would pass for no reason.
    ASSERT_LT(post.min.x, post.max.x);
    for (auto* g : Obj("Interface/Menu/Title")->GetComponentsInChildren<Graphic>()) {
        UiRect r = ScreenRect(&g->object());
        const std::string& path = g->object().path();
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h) << path << " leaves the screen";
        EXPECT_FALSE(Overlap(r, strip)) << path << " sits on the banner";
        EXPECT_FALSE(Overlap(r, panel)) << path << " sits on the play panel";
        EXPECT_FALSE(Overlap(r, post)) << path << " covers the badge post";
    }
    // Layout sizes are in canvas units and the scale turns them into pixels: a fitted size of 20
    // at scale 0.8 gives exactly 16 and passes. Half a unit of slack on the extent absorbs
    // rounding.
    auto readable = [&](Text* t) {
        SCOPED_TRACE(t->object().path());
        auto* rect = t->object().GetComponent<RectTransform>();
        float scale = rect->canvas()->scaleFactor();
        const TextLayoutResult& lay = t->Layout(rect->size(), scale);
        EXPECT_GE(t->fittedFontSize() * scale, 16.f);
        EXPECT_LE(lay.extent.x, rect->size().x + 0.5f);
        EXPECT_LE(lay.extent.y, rect->size().y + 0.5f);
        // Text that was shortened to fit would pass the size checks, so the shown words are
        // compared with the full ones.
        EXPECT_EQ(t->shownText(), t->text) << "cut short";
    };
    for (int badgeId = 0; badgeId < 6; ++badgeId) {
        // Each call refills the same two text fields, so they have to be checked inside the loop,
        // before the next badge replaces them.
        map().LoadBadgePanel(badgeId);
        readable(map().tmpBadgeName);
        readable(map().tmpBadgeInstructions);
    }
    Text* line = banner->FindChild("AdBannerText")->GetComponent<Text>();
    readable(line);
    // Fitting the box is not enough for the banner: its text must also stay on a single line.
    EXPECT_EQ(line->Layout(line->object().GetComponent<RectTransform>()->size(), 1).lines, 1);
}
