/*
 * Turns the first touch, or the mouse, into the points of a stroke and sorts a movement into a
 * Swipe. Both polling methods write the same three points and return whether a stroke is going on,
 * so callers poll the touch first and ask the mouse only if that says no. Each poll shifts the
 * current point into lastTouch, so a second one in the same frame would lose that frame's
 * movement.
 */
#include "input/SwipeCommon.h"

#include "flow/SceneControllerParent.h"
#include "input/CardinalDirection.h"
#include "platform/core/Engine.h"

namespace input {

using platform::TouchPhase;
using platform::Vec2;

const std::array<std::pair<Swipe, Vec2>, 8>& SwipeCommon::cardinalDirections() {
    static const std::array<std::pair<Swipe, Vec2>, 8> table = {{
        {Swipe::Up, CardinalDirection::Up},
        {Swipe::Down, CardinalDirection::Down},
        {Swipe::Right, CardinalDirection::Right},
        {Swipe::Left, CardinalDirection::Left},
        {Swipe::UpRight, CardinalDirection::UpRight},
        {Swipe::UpLeft, CardinalDirection::UpLeft},
        {Swipe::DownRight, CardinalDirection::DownRight},
        {Swipe::DownLeft, CardinalDirection::DownLeft},
    }};
    return table;
}

void SwipeCommon::CommonStart() {
    if (platform::SceneObject* scripts = engine().Find(flow::SceneControllerParent::kSceneScripts))
        sp = scripts->GetComponent<flow::SceneControllerParent>();
}

bool SwipeCommon::GetTouchInput() {
    const platform::Input& in = engine().input();
    if (in.touchCount() == 0) return false;
    const platform::Touch& t = in.GetTouch(0);
    switch (t.phase) {
        case TouchPhase::Began:
            startTouch = lastTouch = currentTouch = t.position;
            touching = true;
            return true;
        // The lift clears the points and answers false, so callers see it as a frame without a
        // stroke.
        case TouchPhase::Ended:
            currentTouch = startTouch = lastTouch = Vec2{};
            touching = false;
            return false;
        default:
            lastTouch = currentTouch;
            currentTouch = t.position;
            return true;
    }
}

bool SwipeCommon::GetMouseInput() {
    const platform::Input& in = engine().input();
    if (in.MouseWentDown()) {
        startTouch = currentTouch = lastTouch = in.mousePosition();
        touching = true;
        return true;
    }
    if (in.MouseWentUp()) {
        currentTouch = startTouch = lastTouch = Vec2{};
        touching = false;
        return false;
    }
    if (in.MouseHeld()) {
        lastTouch = currentTouch;
        currentTouch = in.mousePosition();
        return true;
    }
    return false;
}

Swipe SwipeCommon::GetSwipeDirByTouch(Vec2 currentSwipe, bool fourWay) {
    // A movement too short to normalise becomes the zero vector; its dot product of 0 passes
    // neither threshold, so the result is None.
    Vec2 unit = currentSwipe.Length() <= 0.00001f ? Vec2{} : currentSwipe.Normalized();
    for (const auto& [dir, vec] : cardinalDirections())
        if (IsDirection(unit, vec, fourWay)) return dir;
    return Swipe::None;
}

bool SwipeCommon::IsDirection(Vec2 direction, Vec2 cardinalDirection, bool fourWay) {
    // For unit vectors the dot product is the cosine of the angle between them: 0.5 admits just
    // under 60 degrees to either side, 0.906 about 25. Four-way ranges therefore overlap, and the
    // table's order decides which direction wins.
    return Vec2::Dot(direction, cardinalDirection) > (fourWay ? fourDirAngle : eightDirAngle);
}

}  // namespace input
