#pragma once
#include "platform/math/Vec2.h"

namespace platform {

class SceneObject;

// What an interface pointer event tells its handler. Positions are screen pixels,
// origin bottom left.
struct PointerEvent {
    Vec2 position;                   // where the pointer is now
    Vec2 pressPosition;              // where it went down
    Vec2 delta;                      // drag: movement since the previous drag event (the first: since the press)
    SceneObject* dragged = nullptr;  // the object being dragged (drag, drop and end-drag events)
    SceneObject* hit = nullptr;      // the topmost element under the pointer, if any
    SceneObject* target = nullptr;   // the object whose handlers receive this event
    bool touch = false;              // a finger rather than the mouse
};

}  // namespace platform
