#pragma once
#include "levels/gymnastics/PlayStackingAnimationAction.h"
#include "levels/gymnastics/PlayStackingJumpAction.h"
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class RigidBody;
class Animator;
}  // namespace platform

namespace levels::gymnastics {

class Scene6Controller;

// One scout's run in the Gymnastics level: along the run-up, a hop onto the trampoline and a
// high arc onto the stack, placed on every fixed step (scripted, not simulated). A jump height
// outside the scout's window makes it go limp near the end of the flight and fail.
class StackingPlayerAnimation : public platform::Component {
public:
    // Scene data.
    platform::Animator* anim = nullptr;
    float moveSpeed = 0.08f;  // world units per fixed step, on every segment
    float jumpSpeed = 0.06f;

private:
    float playersHeight = 3.1f;

public:
    PlayStackingAnimationAction PlayerState = PlayStackingAnimationAction::Idle;
    PlayStackingJumpAction PlayerJumpHeight = PlayStackingJumpAction::Large;
    platform::SceneObject* playerRoot = nullptr;
    platform::SceneObject* charRoot = nullptr;
    platform::RigidBody* playerRB = nullptr;

    static void Describe(platform::TypeBuilder<StackingPlayerAnimation>& t);

    // Once per scout; a second call is ignored, so a scout never runs twice.
    void StartRun(Scene6Controller* controller, int scoutNumber, int jumpHeight);
    void FixedUpdate() override;
    platform::Routine RunJumpAnimation();
    // Prepares the segment between two waypoints; answers its length in seconds.
    float GetMovementReady(int start, int end);
    void SetAnimationMode(PlayStackingAnimationAction animMode);
    void RagDollLocal();
    void RagDollCollision();

    // The apex of the arc, in scout heights.
    static float JumpMultiplier(float val);
    // Whether a jump height lies outside the good window of a place in the stack.
    static bool WillFlail(int scoutNumber, int jumpHeight);
    // How far above the landing point a run comes down: on the shoulders of the scouts below
    // for a good run, on the ground for a failed one.
    static float LandingLift(int scoutNumber, int jumpHeight, float playersHeight);

    // Read by the level and its tests.
    float height() const { return playersHeight; }
    int scoutNumber() const { return ScoutNumber; }
    int jumpHeight() const { return JumpHeight; }
    bool willFlail() const { return willFlailOnDrop; }
    bool finished() const { return finishedAnimation; }
    bool started() const { return _controller != nullptr; }
    float progress() const { return segmentT; }
    platform::Vec3 segmentEnd() const { return endPos; }

private:
    platform::Vec3 startPos;
    platform::Vec3 endPos;
    float segmentTotalTime = 0;
    float segmentT = 0;
    bool finishedAnimation = false;
    Scene6Controller* _controller = nullptr;
    int ScoutNumber = 0;
    int JumpHeight = 0;
    bool willFlailOnDrop = false;

    void Place(platform::Vec3 p);
};

}  // namespace levels::gymnastics
