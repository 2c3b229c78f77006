#pragma once
#include <vector>

#include "input/SwipeCommon.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Ease.h"

namespace platform {
template <class C>
class TypeBuilder;
struct ComponentType;
class SceneObject;
class RigidBody;
}  // namespace platform

namespace levels::engineering {

// Carries the soapbox cart down a course of straight segments in the X-Y plane, each with its
// own end point and time, turns a part of the cart as each segment begins, steers the cart
// sideways (Z) with left and right swipes, keeps the camera at an offset, reports "Finished".
class MoveTrackMulti : public input::SwipeCommon {
public:
    // Scene data.
    platform::Vec3 startPosition;
    std::vector<platform::Vec3> movePositions;
    std::vector<float> movePositionTimes;
    std::vector<platform::Ease> moveEaseTypes;  // kept per segment; the motion stays linear
    std::vector<platform::Vec3> moveAngleAdjusts;
    platform::SceneObject* goPlayerObject = nullptr;
    platform::SceneObject* goCamera = nullptr;
    platform::Vec3 cameraOffSet{-18, 8, 0};
    platform::SceneObject* goCarAdjust = nullptr;
    // State.
    float minSwipeDistance = 2;
    input::Swipe moveDirection = input::Swipe::None;
    bool currentSwipeCompleted = false;
    bool canSteer = true;
    bool moving = false;
    platform::Vec3 pos;
    platform::RigidBody* rb = nullptr;
    platform::Vec3 startCarAdjustRot;
    platform::Vec3 startPlayerRot;
    float movingLR = 0;
    int sMoveIndex = 0;
    platform::Vec3 sMovePos;
    platform::Vec3 eMovePos;
    platform::Ease moveType = platform::Ease::Linear;
    float startTime = 0;
    float moveTime = 0;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    bool SetUpMove();
    platform::Routine MoveVehicle(input::Swipe oldDir, input::Swipe newDir);
    void StopSteering();
    void Collided();

    int segmentCount() const { return static_cast<int>(movePositions.size()); }
    // Whether the ride has been set up (its first segment begun).
    bool started() const { return sMoveIndex > 0; }

    static void Describe(platform::TypeBuilder<MoveTrackMulti>& t);
    // The per-segment lists are checked against the positions once the whole object is read.
    static void AddSegmentChecks(platform::ComponentType& type);
    static constexpr float kDrift = 0.07f;
    static constexpr float kTurnDegrees = 10;
};

}  // namespace levels::engineering
