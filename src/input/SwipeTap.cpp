/*
 * Polls the finger, then the mouse, and passes each frame of contact to the level's controller.
 */
#include "input/SwipeTap.h"

#include "flow/SceneControllerParent.h"

namespace input {

void SwipeTap::Update() {
    bool stroke = GetTouchInput();
    if (!stroke) stroke = GetMouseInput();
    if (stroke && sp) sp->SceneEvent("Tap", "");
}

}  // namespace input
