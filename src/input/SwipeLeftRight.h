#pragma once
#include "input/SwipeCommon.h"

namespace platform {
template <class C>
class TypeBuilder;
class Camera;
}  // namespace platform

namespace input {

// Counts back-and-forth horizontal swipes, as when turning a fire-drill stick.
//
// Scene file: { "type": "SwipeLeftRight", "minSwipes": 3, "camera": "Main Camera" }
// (`camera` is required; swipe lengths are measured in screen pixels, so that one swipe is the
// same length whatever the camera looks at). Sends to the level's controller, argument "":
//   "SwipesStarted"   each time a swipe is counted (once per change of horizontal direction,
//                     once it has travelled more than a quarter of the screen width);
//   "SwipesCancelled" on a frame without a stroke while 0 < count < minSwipes (count back to 0);
//   "SwipesCompleted" on every frame while count > minSwipes, until the object is switched off.
// Works only while its object is active; switch it off to drop the input.
class SwipeLeftRight : public SwipeCommon {
public:
    // Scene data.
    int minSwipes = 0;
    // State.
    float minSwipeDistance = 5;  // pixels; a quarter of the screen width from the start on
    bool currentSwipeCompleted = false;
    int swipes = 0;
    // Scene data.
    platform::Camera* camera = nullptr;

    static void Describe(platform::TypeBuilder<SwipeLeftRight>& t);

    void Start() override;
    void Update() override;
};

}  // namespace input
