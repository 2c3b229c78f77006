/*
 * Lists a joint's scene-data fields with their ranges, and reports the joint active only while a
 * physics world holds it and has its constraint in place; without a world the answer is false.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void Joint::Describe(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("kind", &Joint::kind).Range(0, 1);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("swingLimit", &Joint::swingLimit).Range(0, 180);
    t.Field("twistLimit", &Joint::twistLimit).Range(0, 180);
    t.Field("lowLimit", &Joint::lowLimit).Range(-180, 180);
    t.Field("highLimit", &Joint::highLimit).Range(-180, 180);
}

bool Joint::active() const { return world_ && world_->JointActive(*this); }

}  // namespace platform
