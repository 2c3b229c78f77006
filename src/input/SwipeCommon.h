#pragma once
#include <array>
#include <utility>

#include "input/Swipe.h"
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"

namespace flow {
class SceneControllerParent;
}

namespace input {

// The base of every level component that reads the finger, or the mouse where there is no
// touch screen: the current stroke's positions, polling once per frame, and classification
// of a movement into a swipe direction.
class SwipeCommon : public platform::Component {
public:
    static constexpr float fourDirAngle = 0.5f;
    static constexpr float eightDirAngle = 0.906f;

protected:
    platform::Vec2 startTouch;
    platform::Vec2 lastTouch;
    platform::Vec2 currentTouch;
    bool touching = false;
    float dpcm = 0;

public:
    Swipe swipeDirection = Swipe::None;
    Swipe lastSwipeDirection = Swipe::None;

protected:
    flow::SceneControllerParent* sp = nullptr;

public:
    // The search order: main directions first, vertical before horizontal.
    static const std::array<std::pair<Swipe, platform::Vec2>, 8>& cardinalDirections();

    void Start() override { CommonStart(); }
    static Swipe GetSwipeDirByTouch(platform::Vec2 currentSwipe, bool fourWay);
    static bool IsDirection(platform::Vec2 direction, platform::Vec2 cardinalDirection, bool fourWay);

    // Read by tests and traces.
    platform::Vec2 start() const { return startTouch; }
    platform::Vec2 last() const { return lastTouch; }
    platform::Vec2 current() const { return currentTouch; }
    bool isTouching() const { return touching; }

protected:
    void CommonStart();
    bool GetTouchInput();
    bool GetMouseInput();
};

}  // namespace input
