#pragma once
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/AxisFlags.h"

namespace platform {

class RigidBody;
struct ColliderSlot;
struct JointSlot;

// What the physics world keeps for one RigidBody.
struct BodySlot {
    RigidBody* component = nullptr;  // null once the component is gone
    uint64_t serial = 0;
    bool alive = true;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;     // the solid colliders
    std::unique_ptr<btSphereShape> placeholder;    // stands in when no collider is solid
    std::vector<ColliderSlot*> children;           // compound child index -> collider
    std::vector<JointSlot*> joints;                // joints that hold this body
    bool inWorld = false;
    bool shapeDirty = true;
    int depth = 0;

    // The body's frame is its object's position and rotation; Bullet's frame sits at the
    // centre of mass, `com` in the body's frame.
    Vec3 com;
    uint64_t seenVersion = 0;

    // Settings as last applied to Bullet.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    AxisFlags freezePosition, freezeRotation;
    float drag = -1, angularDrag = -1;
    int group = 0, mask = 0;

    // This step's kinematic move.
    bool moved = false;
    Vec3 targetPosition;
    Quat targetRotation;

    // Whether Bullet treats it as kinematic (kinematic or massless).
    bool effectiveKinematic() const { return kinematic || mass <= 0; }
};

}  // namespace platform
