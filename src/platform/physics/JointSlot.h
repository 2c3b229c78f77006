#pragma once
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <memory>

namespace platform {

class Joint;
struct BodySlot;

// What the physics world keeps for one joint.
struct JointSlot {
    Joint* component = nullptr;      // null once the component is gone
    bool alive = true;
    BodySlot* limb = nullptr;        // the joint's own body
    BodySlot* parent = nullptr;      // the connected body; null for the world
    bool toWorld = false;
    std::unique_ptr<btTypedConstraint> constraint;
    bool inWorld = false;
    // The joint's frame in each body's frame (position and rotation of the objects), or in
    // the world for a joint held to the world; taken once, from the rest pose.
    bool captured = false;
    btTransform inLimb = btTransform::getIdentity();
    btTransform inParent = btTransform::getIdentity();
    bool reported = false;           // a problem has been logged once
};

}  // namespace platform
