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
    // The limb's frame in its parent's frame (or in the world), taken once from the rest pose,
    // and the joint's frame in each body's frame, made from it and the joint's fields.
    bool captured = false;
    btTransform restLimb = btTransform::getIdentity();
    btTransform inLimb = btTransform::getIdentity();
    btTransform inParent = btTransform::getIdentity();
    // The fields the frames and limits were made from; a change makes them again.
    int kind = -1;
    btVector3 axis{0, 0, 0}, anchor{0, 0, 0};
    float limits[4] = {0, 0, 0, 0};
    bool reported = false;           // a problem has been logged once
};

}  // namespace platform
