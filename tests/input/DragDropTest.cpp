#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "InputRig.h"
#include "input/DragDrop.h"
#include "input/DropZoneHandler.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

using bttest::InputRig;
using input::DragDrop;
using input::DropZoneHandler;
using platform::SceneObject;
using platform::Vec2;

namespace {

const char* const kItems[] = {"A", "B", "C", "Soggy", "Pebble"};
constexpr Vec2 kNowhere{100, 650};  // top left, clear of the zone and the tray

// The tray stage of tests/data/input/DropTray.json.
struct Tray : InputRig {
    explicit Tray(int w = 1280, int h = 720) : InputRig(w, h, "DropTray") {}
    SceneObject* item(const std::string& n) const { return Obj("Canvas/Tray/" + n); }
    DragDrop& drag(const std::string& n) const { return *item(n)->GetComponent<DragDrop>(); }
    DropZoneHandler& zone() const { return *Obj("Canvas/Zone")->GetComponent<DropZoneHandler>(); }
    static Vec2 Screen(const SceneObject* o) { return {o->position().x, o->position().y}; }
    Vec2 ZoneCentre() const { return Screen(Obj("Canvas/Zone")); }
    // Picks the item up where it is, carries it to `to` over a few frames and lets go.
    void Carry(const std::string& n, Vec2 to, int frames = 6) {
        Down(Screen(item(n)));
        Glide(to - finger, frames);
        Up();
    }
    void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds / kDt))); }
};

// Everything about an item that says "in the tray" or "placed".
void ExpectInTray(const Tray& t, const std::string& n) {
    SCOPED_TRACE(n + " in the tray");
    DragDrop& d = t.drag(n);
    EXPECT_TRUE(t.item(n)->activeSelf());
    EXPECT_FALSE(d.goodDrop);
    Vec2 a = d.rectTransform->GetAnchoredPosition();
    EXPECT_NEAR(a.x, d.startPos.x, 1e-3f);
    EXPECT_NEAR(a.y, d.startPos.y, 1e-3f);
    EXPECT_NEAR(t.item(n)->localScale().x, d.startScale.x, 1e-4f);
    EXPECT_TRUE(d.canvasGroup->blocksRaycasts);
    EXPECT_FALSE(d.canvasGroup->drawOnTop);
    if (d.sucessEnabled) {
        EXPECT_FALSE(d.sucessEnabled->activeSelf());
    }
}
void ExpectPlaced(const Tray& t, const std::string& n) {
    SCOPED_TRACE(n + " placed");
    DragDrop& d = t.drag(n);
    EXPECT_FALSE(t.item(n)->activeSelf());
    EXPECT_TRUE(d.goodDrop);
    ASSERT_NE(d.sucessEnabled, nullptr);
    EXPECT_TRUE(d.sucessEnabled->activeSelf());
}

TEST(DropZone, TakesGoodItemsInOrderAndListedBadOnesAndSendsTheRestBack) {
    struct Drop {
        const char* item;
        const char* onto;    // "Zone", "nowhere" or another item
        const char* heard;   // every event so far
    };
    struct Case {
        const char* name;
        std::vector<std::string> dropOrder;
        std::vector<Drop> drops;
        std::set<std::string> placed;
        int order;
    };
    const char* all = "DroppedAll(Zone)";
    const Case cases[] = {
        {"out of turn goes back, then the order completes", {"A", "B"},
         {{"B", "Zone", ""}, {"A", "Zone", ""}, {"B", "Zone", all}}, {"A", "B"}, 2},
        {"an empty order reports every good item", {},
         {{"C", "Zone", all}, {"A", "Zone", "DroppedAll(Zone), DroppedAll(Zone)"},
          {"B", "Zone", "DroppedAll(Zone), DroppedAll(Zone), DroppedAll(Zone)"}}, {"A", "B", "C"}, 0},
        {"a good item not in the order is refused", {"A", "B"}, {{"C", "Zone", ""}, {"A", "Zone", ""}}, {"A"}, 1},
        {"a listed bad item is taken and reported", {"A", "B"}, {{"Soggy", "Zone", "DroppedBad(Zone)"}}, {"Soggy"}, 0},
        {"a bad item not listed goes back", {"A", "B"}, {{"Pebble", "Zone", ""}}, {}, 0},
        {"a complete zone sends good items back without a second report, and still takes a listed bad one",
         {"A", "B"},
         {{"A", "Zone", ""}, {"B", "Zone", all}, {"C", "Zone", all}, {"Soggy", "Zone", "DroppedAll(Zone), DroppedBad(Zone)"}},
         {"A", "B", "Soggy"}, 2},
        {"let go over nothing or over another piece is no drop", {"A", "B"},
         {{"A", "nowhere", ""}, {"A", "Pebble", ""}, {"A", "Zone", ""}}, {"A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tray t;
        ASSERT_FALSE(t.load->failed()) << t.load->error();
        t.zone().dropOrder = c.dropOrder;
        for (const Drop& d : c.drops) {
            SCOPED_TRACE(std::string(d.item) + " onto " + d.onto);
            std::string onto = d.onto;
            Vec2 to = onto == "Zone" ? t.ZoneCentre() : onto == "nowhere" ? kNowhere : Tray::Screen(t.item(onto));
            t.Carry(d.item, to);
            EXPECT_EQ(t.events->Sequence(), d.heard);
            t.Run(0.4);
        }
        EXPECT_EQ(t.zone().GetOrder(), c.order);
        for (const char* n : kItems) {
            if (c.placed.count(n)) ExpectPlaced(t, n);
            else ExpectInTray(t, n);
        }
    }
}

// The item stays under the finger whatever the screen: the pointer's pixels are divided by the
// canvas scale factor into anchored units.
TEST(DragDrop, FollowsTheFingerAtAnyCanvasScale) {
    struct Size {
        int w, h;
        float scale;
    };
    const Size sizes[] = {{1920, 1080, 1}, {1280, 720, 2.f / 3}, {3840, 2160, 2}, {800, 1280, 0}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Tray t(s.w, s.h);
        ASSERT_FALSE(t.load->failed()) << t.load->error();
        DragDrop& d = t.drag("C");
        const float f = d.canvas->scaleFactor();
        if (s.scale > 0) {
            EXPECT_NEAR(f, s.scale, 1e-4f);
        }
        const Vec2 from = Tray::Screen(t.item("C"));
        const Vec2 anchored = d.rectTransform->GetAnchoredPosition();
        t.Down(from);
        t.Glide({150, 200}, 5);
        t.Glide({-40, 30}, 2);
        const Vec2 by{110, 230};
        EXPECT_NEAR(Tray::Screen(t.item("C")).x, from.x + by.x, 0.01f);
        EXPECT_NEAR(Tray::Screen(t.item("C")).y, from.y + by.y, 0.01f);
        Vec2 moved = d.rectTransform->GetAnchoredPosition() - anchored;
        EXPECT_NEAR(moved.x, by.x / f, 0.01f);
        EXPECT_NEAR(moved.y, by.y / f, 0.01f);
        // Carried: grown to one and a half times and letting pointers through.
        t.Run(0.25);
        EXPECT_TRUE(d.carried());
        EXPECT_NEAR(t.item("C")->localScale().x, 1.5f * d.startScale.x, 1e-4f);
        EXPECT_FALSE(d.canvasGroup->blocksRaycasts);
        EXPECT_TRUE(d.canvasGroup->drawOnTop);
        t.Up();
        t.Run(0.25);
        ExpectInTray(t, "C");
    }
}

TEST(DragDrop, ARejectedItemSlidesBackAndCanBeCaughtOnTheWay) {
    Tray t;
    ASSERT_FALSE(t.load->failed()) << t.load->error();
    DragDrop& d = t.drag("Pebble");
    const Vec2 home = Tray::Screen(t.item("Pebble"));
    t.Carry("Pebble", t.ZoneCentre());
    // Frame by frame it comes nearer, never jumping home at once, and is there after 0.2 s.
    float last = (Tray::Screen(t.item("Pebble")) - home).Length();
    EXPECT_GT(last, 100);
    int between = 0;
    for (int i = 0; i < 15; ++i) {
        // Over the other pieces until it is home.
        EXPECT_EQ(d.canvasGroup->drawOnTop, last > 1e-3f);
        t.Frame();
        float now = (Tray::Screen(t.item("Pebble")) - home).Length();
        EXPECT_LE(now, last + 1e-3f);
        between += now > 1 && now < last;
        last = now;
    }
    EXPECT_GE(between, 6);
    EXPECT_NEAR(last, 0, 1e-3f);
    ExpectInTray(t, "Pebble");

    // Let go over nothing, then caught again two frames into the slide: it stays with the finger.
    t.Carry("Pebble", kNowhere);
    t.Frames(2);
    t.Down(Tray::Screen(t.item("Pebble")));
    const Vec2 grabbed = t.finger;
    t.Glide({60, -80}, 4);
    t.Frames(20);
    EXPECT_NEAR(Tray::Screen(t.item("Pebble")).x, grabbed.x + 60, 0.01f);
    EXPECT_NEAR(Tray::Screen(t.item("Pebble")).y, grabbed.y - 80, 0.01f);
    t.Up();
    t.Run(0.3);
    ExpectInTray(t, "Pebble");
    EXPECT_EQ(t.events->Sequence(), "");
}

TEST(DragDrop, AnAcceptedItemIsNeverSentBack) {
    Tray t;
    ASSERT_FALSE(t.load->failed()) << t.load->error();
    DragDrop& d = t.drag("A");
    t.Carry("A", t.ZoneCentre());
    ExpectPlaced(t, "A");
    const Vec2 placedAt = d.rectTransform->GetAnchoredPosition();
    // Whatever reaches it afterwards: a late end of drag, a reset from a zone.
    d.OnEndDrag({});
    d.GoodDropReset();
    d.GoodDrop({0, 0}, true);
    t.Run(0.5);
    ExpectPlaced(t, "A");
    Vec2 a = d.rectTransform->GetAnchoredPosition();
    EXPECT_GT((a - Vec2{d.startPos.x, d.startPos.y}).Length(), 100);
    EXPECT_NEAR(t.item("A")->localScale().x, d.startScale.x, 1e-4f);  // only the scale eased back
    // A press where it was finds nothing to carry.
    t.Down(t.ZoneCentre());
    t.Glide({0, -200}, 4);
    t.Up();
    t.Run(0.3);
    ExpectPlaced(t, "A");
    EXPECT_EQ(t.zone().GetOrder(), 1);
    (void)placedAt;
}

// A controller that hides the tray while a piece is carried or sliding home finds it back in
// its place when it shows the tray again.
TEST(DragDrop, AnItemSwitchedOffOnTheWayComesBackHome) {
    for (bool sliding : {false, true}) {
        SCOPED_TRACE(sliding ? "sliding home" : "carried");
        Tray t;
        ASSERT_FALSE(t.load->failed()) << t.load->error();
        SceneObject* tray = t.Obj("Canvas/Tray");
        t.Down(Tray::Screen(t.item("C")));
        t.Glide({100, 300}, 5);
        if (sliding) {
            t.Up();
            t.Frames(3);
        }
        tray->SetActive(false);
        t.Frames(2);
        if (!sliding) t.Up();
        t.Frames(2);
        tray->SetActive(true);
        t.Frame();
        ExpectInTray(t, "C");
        EXPECT_FALSE(t.drag("C").carried());
        // And it can be carried again.
        t.Carry("C", kNowhere);
        t.Run(0.3);
        ExpectInTray(t, "C");
    }
}

// While a piece is carried the zone grows a little and its glow comes up; over the zone more so.
TEST(DropZone, ShowsItIsTheTargetWhileAPieceIsCarried) {
    Tray t;
    ASSERT_FALSE(t.load->failed()) << t.load->error();
    DropZoneHandler& z = t.zone();
    SceneObject& zo = z.object();
    const float glowFull = 0.8f;  // the glow image's alpha in the scene file
    auto expect = [&](DropZoneHandler::Hint h, float scale, float glow) {
        EXPECT_EQ(z.hint(), h);
        EXPECT_NEAR(zo.localScale().x, scale, 1e-4f);
        if (h == DropZoneHandler::Hint::Carried) {
            // Breathing: never brighter than its level, never below half of it.
            EXPECT_LE(z.glow->alpha(), glow + 1e-4f);
            EXPECT_GE(z.glow->alpha(), glow * (1 - DropZoneHandler::kBreath) - 1e-4f);
        } else {
            EXPECT_NEAR(z.glow->alpha(), glow, 1e-4f);
        }
    };
    expect(DropZoneHandler::Hint::Idle, 1, 0);
    t.Down(Tray::Screen(t.item("B")));
    t.Glide({0, 60}, 3);
    t.Run(0.25);
    expect(DropZoneHandler::Hint::Carried, DropZoneHandler::kCarriedGrow, DropZoneHandler::kGlowCarried * glowFull);
    float dimmest = 1, brightest = 0;
    for (int i = 0; i < 80; ++i) {
        t.Frame();
        dimmest = std::min(dimmest, z.glow->alpha());
        brightest = std::max(brightest, z.glow->alpha());
    }
    EXPECT_GT(brightest - dimmest, 0.1f);
    t.Glide(t.ZoneCentre() - t.finger, 5);
    t.Run(0.25);
    expect(DropZoneHandler::Hint::Over, DropZoneHandler::kHoverGrow, glowFull);
    t.Glide(kNowhere - t.finger, 5);
    t.Run(0.25);
    expect(DropZoneHandler::Hint::Carried, DropZoneHandler::kCarriedGrow, DropZoneHandler::kGlowCarried * glowFull);
    t.Up();
    t.Run(0.25);
    expect(DropZoneHandler::Hint::Idle, 1, 0);
    // A press that never becomes a drag is no carry.
    t.Down(Tray::Screen(t.item("B")));
    t.Run(0.25);
    expect(DropZoneHandler::Hint::Idle, 1, 0);
    t.Up();
}

// Scene mistakes that would leave a level unwinnable or a zone off the screen are told.
TEST(DropZone, WarnsOfNamesWithNoItemAndOfAnObjectBehindTheCamera) {
    Tray t;
    ASSERT_FALSE(t.load->failed()) << t.load->error();
    platform::LogCapture log(t.e->log());
    SceneObject* behind = t.e->CreateObject("Behind");
    behind->SetPosition({0, 6, -20});
    SceneObject* zone = t.e->CreateObject("Second", t.Obj("Canvas"));
    zone->AddComponent<platform::RectTransform>()->SetAnchoredPosition({-300, 200});
    const Vec2 before = Tray::Screen(zone);
    auto* z = zone->AddComponent<DropZoneHandler>();
    z->dropOrder = {"A", "Tindr"};
    z->dropBad = {"Soggy", "Pebble", "Sogy"};
    z->sceneCamera = t.zone().sceneCamera;
    z->dropGOAlignment = behind;
    t.Frame();
    EXPECT_EQ(Tray::Screen(zone).x, before.x);
    EXPECT_EQ(Tray::Screen(zone).y, before.y);
    for (const char* part : {"Canvas/Second", "dropOrder", "\"Tindr\"", "dropBad", "\"Sogy\"", "dropGOAlignment", "behind"})
        EXPECT_TRUE(log.Contains(part)) << part << " missing from: " << log.Joined();
    for (const char* named : {"\"A\"", "\"Soggy\"", "\"Pebble\""}) EXPECT_FALSE(log.Contains(named)) << named;
}

TEST(DropZone, SitsOverItsObjectOnEveryScreen) {
    const std::pair<int, int> sizes[] = {{1280, 720}, {800, 1280}, {1920, 1080}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Tray t(w, h);
        ASSERT_FALSE(t.load->failed()) << t.load->error();
        auto over = [&] {
            platform::Vec3 want = t.zone().sceneCamera->WorldToScreenPoint(t.Obj("Ring")->position());
            Vec2 at = t.ZoneCentre();
            EXPECT_NEAR(at.x, want.x, 0.01f);
            EXPECT_NEAR(at.y, want.y, 0.01f);
            EXPECT_GT(want.x, t.e->screen().width * 0.5f);  // the ring is right of the middle
        };
        over();
        // The window is turned or resized: the zone goes with the object.
        t.e->screen().width = h;
        t.e->screen().height = w;
        t.Frames(2);
        over();
    }
}

}  // namespace
