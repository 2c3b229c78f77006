#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "UiWorld.h"
#include "platform/ui/BeginDragHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ClickHandler.h"
#include "platform/ui/DragHandler.h"
#include "platform/ui/DropHandler.h"
#include "platform/ui/EndDragHandler.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/Text.h"

using namespace platform;
using bttest::UiWorld;

namespace {

using EventLog = std::vector<std::string>;

std::string Name(SceneObject* o) { return o ? o->name() : "-"; }

// Writes every event it receives as "kind object", drops with what was dropped.
struct Recorder : Component, PointerDownHandler, ClickHandler, BeginDragHandler, DragHandler, EndDragHandler, DropHandler {
    EventLog* events = nullptr;
    Vec2 dragSum;
    void Put(const std::string& s) { events->push_back(s + " " + object().name()); }
    void OnPointerDown(const PointerEvent&) override { Put("down"); }
    void OnClick(const PointerEvent&) override { Put("click"); }
    void OnBeginDrag(const PointerEvent&) override { Put("begin"); }
    void OnDrag(const PointerEvent& e) override { dragSum += e.delta; if (events->empty() || events->back() != "drag " + object().name()) Put("drag"); }
    void OnEndDrag(const PointerEvent& e) override { Put("end(" + Name(e.dragged) + ")"); }
    void OnDrop(const PointerEvent& e) override { Put("drop(" + Name(e.dragged) + ")"); }
};

// Only receives drops, like a drop zone.
struct DropOnly : Component, DropHandler {
    EventLog* events = nullptr;
    void OnDrop(const PointerEvent& e) override { events->push_back("drop(" + Name(e.dragged) + ") " + object().name()); }
};

// Moves its element with the finger the way the game's draggable items do:
// movement divided by the canvas scale factor, added to the anchored position,
// and lets pointers through while it is carried.
struct Carried : Component, BeginDragHandler, DragHandler, EndDragHandler {
    Canvas* canvas = nullptr;
    void OnBeginDrag(const PointerEvent&) override { object().GetComponent<CanvasGroup>()->blocksRaycasts = false; }
    void OnDrag(const PointerEvent& e) override {
        auto* r = object().GetComponent<RectTransform>();
        r->SetAnchoredPosition(r->GetAnchoredPosition() + e.delta / canvas->scaleFactor());
    }
    void OnEndDrag(const PointerEvent&) override { object().GetComponent<CanvasGroup>()->blocksRaycasts = true; }
};

std::string Join(const EventLog& l) {
    std::ostringstream s;
    for (size_t i = 0; i < l.size(); ++i) s << (i ? ", " : "") << l[i];
    return s.str();
}

}  // namespace

// A drop zone under a draggable item: where the finger lifts decides whether the zone hears a
// drop, and the drop always comes before the item's end of drag.
TEST(PointerEvents, DropComesBeforeEndDragAndOnlyOverTheZone) {
    struct Case {
        const char* name;
        bool touch;
        Vec2 liftAt;
        bool cancel;
        const char* want;
    } cases[] = {
        {"finger lifted over the zone", true, {1460, 540}, false,
         "down Item, begin Item, drag Item, drop(Item) Zone, end(Item) Item"},
        {"mouse released over the zone", false, {1460, 540}, false,
         "down Item, begin Item, drag Item, drop(Item) Zone, end(Item) Item"},
        {"lifted over nothing", true, {1460, 900}, false, "down Item, begin Item, drag Item, end(Item) Item"},
        {"touch cancelled over the zone", true, {1460, 540}, true, "down Item, begin Item, drag Item, end(Item) Item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        w.useTouch = c.touch;
        EventLog events;
        SceneObject* zone = w.Panel("Zone", nullptr, {500, 0}, {200, 200});
        zone->AddComponent<DropOnly>()->events = &events;
        SceneObject* item = w.Panel("Item", nullptr, {0, 0}, {100, 100});
        item->AddComponent<Recorder>()->events = &events;
        item->AddComponent<CanvasGroup>();
        auto* carried = item->AddComponent<Carried>();
        carried->canvas = w.canvas;
        w.Frame();

        w.Press({960, 540});
        w.Move({1200, 540});
        w.Move(c.liftAt);
        if (c.cancel) {
            w.engine->input().FingerCancel(0);
            w.Frame();
        } else {
            w.Release(c.liftAt);
        }
        EXPECT_EQ(Join(events), c.want);
        // The item followed the finger all the way: its world position is in screen pixels.
        EXPECT_NEAR(item->position().x, c.liftAt.x, 1e-3f);
        EXPECT_NEAR(item->position().y, c.liftAt.y, 1e-3f);
    }
}

// The item covers the zone while it is carried. Only when its canvas group lets pointers
// through does the zone hear the drop; otherwise the item itself is under the finger.
TEST(PointerEvents, AGroupThatDoesNotBlockLetsTheDropReachTheElementBelow) {
    for (bool letThrough : {true, false}) {
        SCOPED_TRACE(letThrough ? "group lets pointers through" : "group blocks");
        UiWorld w;
        EventLog events;
        SceneObject* zone = w.Panel("Zone", nullptr, {300, 0}, {300, 300});
        zone->AddComponent<DropOnly>()->events = &events;
        SceneObject* item = w.Panel("Item", nullptr, {0, 0}, {120, 120});
        item->AddComponent<Recorder>()->events = &events;
        auto* group = item->AddComponent<CanvasGroup>();
        auto* carried = item->AddComponent<Carried>();
        carried->canvas = w.canvas;
        w.Frame();
        w.Press({960, 540});
        w.Move({1100, 540});
        group->blocksRaycasts = !letThrough;  // after the carrier's begin drag
        w.Move({1260, 540});
        EXPECT_EQ(w.ui->Raycast({1260, 540}), letThrough ? zone : item);
        w.Release({1260, 540});
        EXPECT_EQ(events[events.size() - 2], letThrough ? "drop(Item) Zone" : "drop(Item) Item");
        EXPECT_EQ(events.back(), "end(Item) Item");
    }
}

// What the pointer hits: the topmost element that catches hits, by canvas order, then tree
// order, skipping what cannot be hit, with scaled rectangles.
TEST(PointerEvents, RaycastFindsTheTopmostElementThatCatchesHits) {
    UiWorld w;
    SceneObject* back = w.Panel("Back", nullptr, {0, 0}, {800, 600});
    SceneObject* front = w.Panel("Front", back, {-200, 0}, {200, 200});
    SceneObject* label = w.Element("Label", front, {0, 0}, {200, 200});
    label->AddComponent<Text>()->raycastTarget = false;
    SceneObject* hidden = w.Panel("Hidden", back, {200, 0}, {200, 200});
    hidden->SetActive(false);
    SceneObject* passThrough = w.Panel("PassThrough", back, {0, 200}, {200, 100});
    passThrough->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    SceneObject* grown = w.Panel("Grown", back, {0, -200}, {100, 100});
    grown->SetLocalScale({2, 1, 1});
    // A second canvas drawn over the first covers the top left corner.
    SceneObject* overlayRoot = w.engine->CreateObject("Overlay");
    overlayRoot->AddComponent<Canvas>()->sortOrder = 5;
    SceneObject* cover = w.engine->CreateObject("Cover", overlayRoot);
    auto* cr = cover->AddComponent<RectTransform>();
    cr->anchorMin = {0, 1};
    cr->anchorMax = {0, 1};
    cr->pivot = {0, 1};
    cr->sizeDelta = {300, 300};
    cover->AddComponent<Image>();
    w.Frame();

    struct Case {
        Vec2 at;
        SceneObject* want;
    } cases[] = {
        {{760, 540}, front},        // a later sibling over its parent; the label lets hits through
        {{1160, 540}, back},        // the inactive element catches nothing
        {{960, 740}, back},         // neither does one under a group that lets pointers through
        {{1050, 340}, grown},       // scaled twice as wide around its pivot: 860..1060
        {{1070, 340}, back},
        {{100, 1000}, cover},       // the higher canvas first
        {{100, 100}, nullptr},      // nothing there
    };
    for (const auto& c : cases) EXPECT_EQ(Name(w.ui->Raycast(c.at)), Name(c.want)) << c.at.x << "," << c.at.y;
}

// A tap on an element without handlers goes to the nearest ancestor that has one; a click
// needs the press and the release over the same element and no drag in between.
TEST(PointerEvents, ClicksBubbleUpAndNeedPressAndReleaseOnTheSameElement) {
    struct Case {
        const char* name;
        bool insideDraggable;    // the card sits on a tray that can be dragged
        std::vector<Vec2> path;  // press, moves, release
        const char* want;
    } cases[] = {
        {"tap on the label", false, {{960, 540}, {960, 540}}, "down Card, click Card"},
        {"small wobble", false, {{960, 540}, {965, 543}, {963, 538}}, "down Card, click Card"},
        {"slid off before lifting", false, {{960, 540}, {960, 560}, {1300, 540}}, "down Card"},
        {"slid off and back", false, {{960, 540}, {1300, 540}, {961, 541}}, "down Card, click Card"},
        {"wobble on a draggable tray", true, {{960, 540}, {964, 542}, {962, 540}}, "down Card, click Card"},
        {"drag of the tray", true, {{960, 540}, {1000, 540}, {961, 540}},
         // the tray takes drops too, and the drop bubbles up to it from the card
         "down Card, begin Tray, drag Tray, drop(Tray) Tray, end(Tray) Tray"},
    };
    struct Tapper : Component, PointerDownHandler, ClickHandler {
        EventLog* events = nullptr;
        void OnPointerDown(const PointerEvent&) override { events->push_back("down " + object().name()); }
        void OnClick(const PointerEvent&) override { events->push_back("click " + object().name()); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        EventLog events;
        SceneObject* tray = w.Element("Tray", nullptr, {0, 0}, {600, 400});
        if (c.insideDraggable) tray->AddComponent<Recorder>()->events = &events;
        SceneObject* card = w.Panel("Card", tray, {0, 0}, {300, 200});
        card->AddComponent<Tapper>()->events = &events;
        SceneObject* label = w.Element("Label", card, {0, 0}, {200, 80});
        label->AddComponent<Text>()->text = "Tap me";
        w.Frame();
        w.Press(c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) w.Move(c.path[i]);
        w.Release(c.path.back());
        EXPECT_EQ(Join(events), c.want);
    }
}

// A dragged element's movement arrives as pixel deltas that add up to the finger's path, at
// any canvas scale, and its world position stays the finger's.
TEST(PointerEvents, DragDeltasAddUpToTheFingersPathAtAnyScale) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{800, 1280}, Vec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        UiWorld w(int(screen.x), int(screen.y));
        EventLog events;
        SceneObject* item = w.Panel("Item", nullptr, {0, 0}, {150, 150});
        auto* rec = item->AddComponent<Recorder>();
        rec->events = &events;
        item->AddComponent<CanvasGroup>();
        item->AddComponent<Carried>()->canvas = w.canvas;
        w.Frame();
        Vec2 start{item->position().x, item->position().y};
        Vec2 end = start + Vec2{-173, 211};
        w.Drag(start, end, 7);
        EXPECT_NEAR(rec->dragSum.x, -173, 1e-3f);
        EXPECT_NEAR(rec->dragSum.y, 211, 1e-3f);
        EXPECT_NEAR(item->position().x, end.x, 1e-2f);
        EXPECT_NEAR(item->position().y, end.y, 1e-2f);
    }
}

namespace {

// A drop target can tell, frame by frame, what is being carried and where the pointer is; a
// press that has not become a drag carries nothing, and neither does a destroyed element.
TEST(PointerEvents, TheDispatcherTellsWhatIsCarriedAndWhere) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "carried element destroyed" : "released");
        UiWorld w;
        EventLog events;
        SceneObject* item = w.Panel("Item", nullptr, {0, 0}, {100, 100});
        item->AddComponent<Recorder>()->events = &events;
        w.Frame();
        const PointerDispatcher& p = w.ui->pointer();
        EXPECT_EQ(p.draggedObject(), nullptr);
        w.Press({960, 540});
        EXPECT_EQ(p.draggedObject(), nullptr);
        EXPECT_EQ(p.position(), (Vec2{960, 540}));
        w.Move({1000, 560});
        EXPECT_EQ(p.draggedObject(), item);
        EXPECT_EQ(p.position(), (Vec2{1000, 560}));
        if (destroy) {
            w.engine->Destroy(item);
            w.Frame();
            EXPECT_EQ(p.draggedObject(), nullptr);
        } else {
            w.Release({1000, 560});
            EXPECT_EQ(p.draggedObject(), nullptr);
        }
    }
}

}  // namespace
