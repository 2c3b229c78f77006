#pragma once
#include <functional>
#include <memory>

#include "platform/math/Vec2.h"
#include "platform/ui/PointerEvent.h"

namespace platform {

class Input;
class SceneObject;

// Turns touch and mouse input into interface pointer events. One pointer at a
// time: the first finger that goes down, or else the mouse, owns the gesture
// until it lifts. Events go to the nearest object, from the hit element up
// through its parents, that has a handler for them; every enabled component of
// that object with the handler receives it.
//
// A press sends pointer down. Moving past the drag threshold begins a drag on the
// nearest object with drag handlers (begin drag, then a drag carrying the
// movement since the press); later moves send drags with the movement since the
// previous one. Releasing after a drag sends drop to the element under the
// pointer and then end drag; releasing without a drag over the element that was
// pressed sends click.
class PointerDispatcher {
public:
    using Raycast = std::function<SceneObject*(Vec2 screenPoint)>;
    explicit PointerDispatcher(Raycast raycast) : raycast_(std::move(raycast)) {}

    // Once a frame, after the input has seen its events. `dragThreshold` in pixels.
    void Update(const Input& input, float dragThreshold);
    // Forgets the gesture (its objects are going away), without events.
    void Reset();

    bool active() const { return active_; }
    bool dragging() const { return dragging_; }
    // The object whose click handler the current press would click, while the
    // pointer is still over it and no drag began; null otherwise.
    SceneObject* pressedObject() const;
    // The object being dragged, while a drag is in progress and it still exists; null otherwise.
    // Lets drop targets show that they would take it.
    SceneObject* draggedObject() const { return dragging_ ? drag_.get() : nullptr; }
    // Where the pointer of the current gesture is, screen pixels.
    Vec2 position() const { return pos_; }

private:
    struct Held {
        SceneObject* object = nullptr;
        std::weak_ptr<void> life;
        SceneObject* get() const { return object && !life.expired() ? object : nullptr; }
        void Set(SceneObject* o);
    };
    void Begin(Vec2 pos, bool touch, int finger);
    void Move(Vec2 pos);
    void Release(Vec2 pos, bool cancelled);
    PointerEvent Event(Vec2 pos, SceneObject* hit, SceneObject* target) const;

    Raycast raycast_;
    bool active_ = false;
    bool touch_ = false;
    int finger_ = 0;
    bool dragging_ = false;
    float threshold_ = 10;
    Vec2 pressPos_, pos_, lastDragPos_;
    Held down_, click_, drag_;
    bool overClick_ = false;
};

}  // namespace platform
