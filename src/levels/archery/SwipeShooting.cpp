#include "levels/archery/SwipeShooting.h"

#include "flow/SceneControllerParent.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace levels::archery {

using namespace platform;
using input::Swipe;

void SwipeShooting::Describe(TypeBuilder<SwipeShooting>& t) {
    t.Field("camera", &SwipeShooting::camera).Required();
    t.Field("goPlayerTarget", &SwipeShooting::goPlayerTarget).Required();
    t.Field("maxTarget", &SwipeShooting::maxTarget);
}

void SwipeShooting::Start() {
    CommonStart();
    if (!sp)
        engine().log().Error("SwipeShooting on \"" + object().path() + "\": no level controller on \"" +
                             flow::SceneControllerParent::kSceneScripts + "\"; the bow will not draw");
    minSwipeDistance = static_cast<float>(engine().screen().height / 8);
    mode = ShootMode::Ready;
}

void SwipeShooting::Update() {
    bool stroke = GetTouchInput();
    if (!stroke) stroke = GetMouseInput();
    if (!stroke) {
        if (mode == ShootMode::Drawn) {
            // Firing first, so that nothing the controller does in answer can fire twice.
            mode = ShootMode::Firing;
            if (sp) sp->SceneEvent("FireArrow", "");
        }
        return;
    }
    // The pull is measured in screen pixels: the touch points are on the screen already, and
    // passing them through the camera as world points would tie the threshold to where the
    // camera happens to be (and it moves while the bow is drawn).
    float pull = Vec2::Distance(startTouch, currentTouch);
    swipeDirection = GetSwipeDirByTouch(currentTouch - lastTouch, true);
    switch (mode) {
        case ShootMode::Drawn:
            StartRoutine(MoveTarget());
            break;
        case ShootMode::Ready:
            if (swipeDirection == Swipe::Down && pull > minSwipeDistance && sp) sp->SceneEvent("DrawArrow", "");
            break;
        case ShootMode::Firing:
            break;
    }
}

Routine SwipeShooting::MoveTarget() {
    Vec2 d = (currentTouch - lastTouch) * kPixelsToWorld;
    co_await Wait(kMoveDelay);
    MoveTargetActual(d);
    co_await Wait(kEchoDelay);
    d = d * kEchoShare;
    MoveTargetActual(d);
}

void SwipeShooting::MoveTargetActual(Vec2 moveDelta) {
    if (moveDelta.SqrLength() < 1e-10f) {
        if (!delayMove) StartRoutine(MoveDelay());
        return;
    }
    // A move starts from where the aim's running move is heading, not from where that move has
    // got to: every frame of a drag starts a move while the last is still under way, and the
    // newest move has the last word, so starting from the aim's place would lose most of each
    // earlier move and the aim would follow a slow drag a third of the way.
    TweenEngine& tw = engine().tweens();
    Vec3 p = tw.IsRunning(aimTween_) ? aimGoal_ : goPlayerTarget->position();
    // Each pair in this order: with the bounds crossed, the second test wins.
    float z = p.z + moveDelta.x;
    if (z < maxTarget.x) z = maxTarget.x;
    if (z > maxTarget.width) z = maxTarget.width;
    float y = p.y + moveDelta.y;
    if (y > maxTarget.y) y = maxTarget.y;
    if (y < maxTarget.height) y = maxTarget.height;
    aimGoal_ = {p.x, y, z};
    aimTween_ = tw.MoveTo(*goPlayerTarget, aimGoal_, kAimTweenSeconds);
}

Routine SwipeShooting::MoveDelay() {
    if (delayMove) co_return;
    delayMove = true;
    co_await Wait(kDriftPause);
    if (mode == ShootMode::Drawn && delayMove) {
        int n = deplayMoveCount++;
        if (n % kDriftStepsPerDirection == 0) {
            Random& rng = engine().random();
            float r1 = rng.Range(-kDriftMax, kDriftMax);
            float r2 = rng.Range(-kDriftMax, kDriftMax);
            delayMoveDir = {r1, r2};
        }
        MoveTargetActual(delayMoveDir);
    }
    delayMove = false;
}

}  // namespace levels::archery
