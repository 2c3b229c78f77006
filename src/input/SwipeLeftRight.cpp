/*
 * Counts horizontal strokes that alternate in direction and tells the level's controller how the
 * count stands. Update classifies the movement since the last poll, while the length is measured
 * from startTouch, which moves to the turning point at each reversal. A frame without a left or
 * right movement leaves lastSwipeDirection alone, so a pause does not break a swipe.
 */
#include "input/SwipeLeftRight.h"

#include "flow/SceneControllerParent.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/audio/AudioSystem.h"

namespace input {

void SwipeLeftRight::Describe(platform::TypeBuilder<SwipeLeftRight>& t) {
    t.Field("minSwipes", &SwipeLeftRight::minSwipes).Min(0);
    t.Field("camera", &SwipeLeftRight::camera).Required();
}

void SwipeLeftRight::Start() {
    CommonStart();
    minSwipeDistance = static_cast<float>(engine().screen().width / 4);
}

void SwipeLeftRight::Update() {
    bool stroke = GetTouchInput();
    if (!stroke) stroke = GetMouseInput();
    if (stroke) {
        // The stroke's points are screen pixels already; measuring them as such keeps one
        // swipe the same length whatever the camera looks at.
        float length = platform::Vec2::Distance(startTouch, currentTouch);
        swipeDirection = GetSwipeDirByTouch(currentTouch - lastTouch, true);
        if (swipeDirection == Swipe::Left || swipeDirection == Swipe::Right) {
            // A reversal only arms the next count. The length above was still measured from the
            // old start, so it must not be judged in this frame.
            if (swipeDirection != lastSwipeDirection) {
                lastSwipeDirection = swipeDirection;
                currentSwipeCompleted = false;
                startTouch = currentTouch;
            } else if (!currentSwipeCompleted && length > minSwipeDistance) {
                if (sp) sp->SceneEvent("SwipesStarted", "");
                // Blocks further counts until the direction changes, so one long swipe counts
                // once.
                currentSwipeCompleted = true;
                ++swipes;
                platform::AudioSystem::Play(engine(), "swipe");
            }
        }
    } else if (swipes > 0 && swipes < minSwipes) {
        swipes = 0;
        if (sp) sp->SceneEvent("SwipesCancelled", "");
    }
    // With minSwipes 3 this begins at the fourth swipe; at exactly 3 the count neither completes
    // nor is cancelled.
    if (swipes > minSwipes && sp) sp->SceneEvent("SwipesCompleted", "");
}

}  // namespace input
