#pragma once
#include <cstdint>
#include <vector>

#include "input/SwipeCommon.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenEngine.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Camera;
class RigidBody;
class ParticleEffect;
}  // namespace platform

namespace levels::rafting {

// Carries the raft down the river in a set time and steers it sideways with left and right
// swipes; keeps the camera and the trail object following, and reports "Finished".
class MoveTrack : public input::SwipeCommon {
public:
    // Scene data.
    float startPositionX = 0;
    float endPositionX = 100;
    float speedSeconds = 20;
    platform::SceneObject* goPlayerObject = nullptr;
    platform::SceneObject* goCamera = nullptr;
    platform::SceneObject* goPlayerTrailObject = nullptr;
    platform::Camera* camera = nullptr;
    // State.
    float startTime = 0;
    bool moving = false;
    platform::Vec3 pos;
    platform::RigidBody* rb = nullptr;
    float minSwipeDistance = 2;
    input::Swipe moveDirection = input::Swipe::None;
    bool currentSwipeCompleted = false;
    platform::Vec3 startPlayerRot;
    float movingLR = 0;
    // Scene data.
    std::vector<platform::ParticleEffect*> trails;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    platform::Routine MoveBoat(input::Swipe dir);
    void SinkBoat();
    void Collided();

    static void Describe(platform::TypeBuilder<MoveTrack>& t);
    static constexpr float kDrift = 0.06f;
    static constexpr float kTurnDegrees = 10;

private:
    uint32_t waterVoice_ = 0;  // the river's loop while the raft rides
};

}  // namespace levels::rafting
