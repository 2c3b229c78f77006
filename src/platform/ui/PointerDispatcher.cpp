/*
 * Runs one pointer gesture as a small state machine. Update either starts a gesture through Begin
 * or feeds the current one to Move or Release, so one call makes at most one of these steps from
 * input. Begin settles the down, click and drag targets from a single raycast, and later steps
 * work with those held objects instead of searching for new ones. Since a handler may destroy
 * scene objects, the targets are kept as Held pairs and asked for again after handlers have run.
 * Release ends in Reset, which makes room for the next gesture.
 */
#include "platform/ui/PointerDispatcher.h"

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/services/Input.h"
#include "platform/ui/BeginDragHandler.h"
#include "platform/ui/ClickHandler.h"
#include "platform/ui/DragHandler.h"
#include "platform/ui/DropHandler.h"
#include "platform/ui/EndDragHandler.h"
#include "platform/ui/PointerDownHandler.h"

namespace platform {

namespace {

// Disabled or inactive components do not count, so an object whose only handler is switched off is
// passed over and the search goes on to its parent.
template <class H>
bool HasHandler(const SceneObject* o) {
    for (auto& c : o->components())
        if (ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// One of the three interfaces is enough to make an object the drag target. Send later skips the
// events that the object has no handler for.
bool HasDragHandler(const SceneObject* o) {
    return HasHandler<BeginDragHandler>(o) || HasHandler<DragHandler>(o) || HasHandler<EndDragHandler>(o);
}

SceneObject* FindDragTarget(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent())
        if (HasDragHandler(o)) return o;
    return nullptr;
}

// The nearest object from `from` upwards with an enabled component of type H.
template <class H>
SceneObject* FindHandler(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent())
        if (HasHandler<H>(o)) return o;
    return nullptr;
}

// Sends `call` to every enabled H component of `target`.
template <class H, class F>
void Send(SceneObject* target, F&& call) {
    if (!target) return;
    // Collected first: a handler may add components to the object.
    std::vector<std::pair<H*, Component*>> list;
    for (auto& c : target->components())
        if (auto* h = ComponentCast<H>(c.get())) list.push_back({h, c.get()});
    // Enabled state is tested right before each call, so a handler that disables a later component
    // of the object also keeps the event from it.
    for (auto& [h, c] : list)
        if (c->isActiveAndEnabled()) call(*h);
}

}  // namespace

// The weak token is what lets get() return null after the object has died without ever
// dereferencing the stale pointer.
void PointerDispatcher::Held::Set(SceneObject* o) {
    object = o;
    life = o ? o->lifeToken() : std::weak_ptr<void>{};
}

PointerEvent PointerDispatcher::Event(Vec2 pos, SceneObject* hit, SceneObject* target) const {
    PointerEvent e;
    e.position = pos;
    e.pressPosition = pressPos_;
    e.dragged = dragging_ ? drag_.get() : nullptr;
    e.hit = hit;
    e.target = target;
    e.touch = touch_;
    return e;
}

void PointerDispatcher::Reset() {
    active_ = dragging_ = overClick_ = false;
    down_.Set(nullptr);
    click_.Set(nullptr);
    drag_.Set(nullptr);
}

SceneObject* PointerDispatcher::pressedObject() const {
    return active_ && !dragging_ && overClick_ ? click_.get() : nullptr;
}

void PointerDispatcher::Update(const Input& input, float dragThreshold) {
    threshold_ = dragThreshold;
    if (!active_) {
        // A new gesture: a finger first (the lowest id that went down), else the mouse.
        const Touch* first = nullptr;
        for (const Touch& t : input.touches())
            if (t.phase == TouchPhase::Began && (!first || t.fingerId < first->fingerId)) first = &t;
        if (first) Begin(first->position, true, first->fingerId);
        else if (input.MouseWentDown()) Begin(input.mousePosition(), false, 0);
        return;
    }
    // A finger that is missing from the touch list counts as cancelled at its last known position:
    // a running drag gets its end, but no drop or click is sent.
    if (touch_) {
        const Touch* t = nullptr;
        for (const Touch& c : input.touches())
            if (c.fingerId == finger_) t = &c;
        if (!t) { Release(pos_, true); return; }
        if (t->phase == TouchPhase::Ended) { Release(t->position, false); return; }
        if (t->phase == TouchPhase::Cancelled) { Release(t->position, true); return; }
        Move(t->position);
        return;
    }
    // A button pressed and let go within one frame starts a gesture whose up edge is not looked
    // at, because Update returns after Begin. The held test ends that gesture on the next call.
    if (input.MouseWentUp() || !input.MouseHeld()) {
        Release(input.mousePosition(), false);
        return;
    }
    Move(input.mousePosition());
}

void PointerDispatcher::Begin(Vec2 pos, bool touch, int finger) {
    Reset();
    active_ = true;
    touch_ = touch;
    finger_ = finger;
    pressPos_ = pos_ = lastDragPos_ = pos;
    SceneObject* hit = raycast_ ? raycast_(pos) : nullptr;
    SceneObject* downTarget = FindHandler<PointerDownHandler>(hit);
    // All three targets are fixed before OnPointerDown runs, and they can be different objects:
    // pressing a button inside a draggable list holds the button for the click and the list for
    // the drag.
    down_.Set(downTarget);
    click_.Set(FindHandler<ClickHandler>(hit));
    drag_.Set(FindDragTarget(hit));
    overClick_ = click_.get() != nullptr;
    if (downTarget) {
        PointerEvent e = Event(pos, hit, downTarget);
        Send<PointerDownHandler>(downTarget, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    }
}

void PointerDispatcher::Move(Vec2 pos) {
    pos_ = pos;
    SceneObject* dragObj = drag_.get();
    if (!dragging_) {
        // Keeps pressedObject() current while the pointer wanders. Release does not rely on this
        // flag; it casts its own ray.
        if (SceneObject* c = click_.get()) overClick_ = FindHandler<ClickHandler>(raycast_ ? raycast_(pos) : nullptr) == c;
        // Reaching the threshold exactly is enough: with a threshold of 10, a press at x 100
        // becomes a drag at x 110.
        if (!dragObj || (pos - pressPos_).Length() < threshold_) return;
        // Must be set before Event is called, which fills in the dragged object only while a drag
        // is running.
        dragging_ = true;
        SceneObject* hit = raycast_ ? raycast_(pos) : nullptr;
        PointerEvent e = Event(pos, hit, dragObj);
        e.delta = pos - pressPos_;
        Send<BeginDragHandler>(dragObj, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
        // The first drag catches the element up with the finger.
        if (SceneObject* d = drag_.get()) {
            // The held object is asked for again because OnBeginDrag may have destroyed it.
            e.dragged = d;
            Send<DragHandler>(d, [&](DragHandler& h) { h.OnDrag(e); });
        }
        // Deltas add up to the whole movement: pressed at x 100, a first drag at 112 carries 12
        // and the next at 115 carries 3.
        lastDragPos_ = pos;
        return;
    }
    // If the dragged object dies, the gesture stays a drag without drag events, so letting go does
    // not turn into a click.
    if (!dragObj) return;
    if (pos == lastDragPos_) return;
    PointerEvent e = Event(pos, nullptr, dragObj);
    e.delta = pos - lastDragPos_;
    lastDragPos_ = pos;
    Send<DragHandler>(dragObj, [&](DragHandler& h) { h.OnDrag(e); });
}

void PointerDispatcher::Release(Vec2 pos, bool cancelled) {
    if (dragging_) {
        // A last drag brings the element to the release point before the drop. Nothing is sent if
        // the pointer has not moved since the previous drag.
        if (!cancelled) Move(pos);
        SceneObject* dragObj = drag_.get();
        if (!cancelled) {
            // The drop comes before the dragged element hears that its drag ended.
            SceneObject* hit = raycast_ ? raycast_(pos) : nullptr;
            if (SceneObject* dropTarget = FindHandler<DropHandler>(hit)) {
                PointerEvent e = Event(pos, hit, dropTarget);
                e.dragged = dragObj;
                Send<DropHandler>(dropTarget, [&](DropHandler& h) { h.OnDrop(e); });
            }
        }
        // The drop handler may have destroyed the dragged object, so its life is checked once more
        // before the pointer is used.
        if (dragObj && drag_.get()) {
            PointerEvent e = Event(pos, nullptr, dragObj);
            e.dragged = dragObj;
            Send<EndDragHandler>(dragObj, [&](EndDragHandler& h) { h.OnEndDrag(e); });
        }
    } else if (!cancelled) {
        SceneObject* clicked = click_.get();
        SceneObject* hit = raycast_ ? raycast_(pos) : nullptr;
        // Compares the objects that own the click handler, not the elements hit: pressing a
        // button's label and letting go over its icon still clicks the button.
        if (clicked && FindHandler<ClickHandler>(hit) == clicked) {
            PointerEvent e = Event(pos, hit, clicked);
            Send<ClickHandler>(clicked, [&](ClickHandler& h) { h.OnClick(e); });
        }
    }
    // Comes last so that handlers called above still see the gesture as active.
    Reset();
}

}  // namespace platform
