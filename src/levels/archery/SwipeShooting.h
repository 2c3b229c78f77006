#pragma once
#include "input/SwipeCommon.h"
#include "levels/archery/ShootMode.h"
#include "levels/archery/TargetRect.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenEngine.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Camera;
}  // namespace platform

namespace levels::archery {

// The bow's input: a downward pull asks for a draw ("DrawArrow"), finger movement while drawn
// moves the aim marker over the target, lifting the finger while drawn releases ("FireArrow").
// While the finger rests on a drawn bow the aim drifts in small random steps.
class SwipeShooting : public input::SwipeCommon {
public:
    // Scene data. The level's camera; the pull is measured on the screen, so nothing reads it.
    platform::Camera* camera = nullptr;

private:
    float minSwipeDistance = 5;
    ShootMode mode = ShootMode::Ready;

public:
    // Scene data.
    platform::SceneObject* goPlayerTarget = nullptr;
    TargetRect maxTarget;

private:
    bool delayMove = false;
    platform::Vec2 delayMoveDir;
    int deplayMoveCount = 0;
    // Where the aim's running move is heading, so that moves that overlap add up.
    platform::TweenId aimTween_ = 0;
    platform::Vec3 aimGoal_;

public:
    void Start() override;
    void Update() override;

    // The controller's reports: the bow is drawn; the next arrow is on the bow.
    void ArrowDrawn() { mode = ShootMode::Drawn; }
    void ArrowReloaded() { mode = ShootMode::Ready; }

    platform::Routine MoveTarget();
    void MoveTargetActual(platform::Vec2 moveDelta);
    platform::Routine MoveDelay();

    // Read by tests and traces.
    ShootMode shootMode() const { return mode; }
    float pullThreshold() const { return minSwipeDistance; }
    bool driftPending() const { return delayMove; }
    platform::Vec2 driftStep() const { return delayMoveDir; }
    int driftCount() const { return deplayMoveCount; }

    static void Describe(platform::TypeBuilder<SwipeShooting>& t);
    // 100 pixels of finger movement move the aim one world unit.
    static constexpr float kPixelsToWorld = 0.01f;
    static constexpr float kMoveDelay = 0.05f;
    static constexpr float kEchoDelay = 1.f;
    static constexpr float kEchoShare = 0.3f;
    static constexpr float kAimTweenSeconds = 0.1f;
    static constexpr float kDriftPause = 0.3f;
    static constexpr float kDriftMax = 0.15f;
    static constexpr int kDriftStepsPerDirection = 3;
};

}  // namespace levels::archery
