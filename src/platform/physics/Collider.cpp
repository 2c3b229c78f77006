/*
 * Finds a collider's body and changes its trigger flag, telling the physics world at once when the
 * collider belongs to one.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Collider::SetTrigger(bool trigger) {
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    if (world_) world_->ColliderSettingsChanged(*this);
}

RigidBody* Collider::attachedBody() const { return objectPtr() ? object().GetComponentInParent<RigidBody>() : nullptr; }

}  // namespace platform
