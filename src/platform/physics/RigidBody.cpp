/*
 * Lets callers use a body in the same way before and after the physics world takes it in. With
 * both world_ and slot_ set, velocities are read from and written to the world; until then they
 * rest in the pending optionals, which the getters read back. Moves are only stored, and pose,
 * sleep and wake calls go to the world when there is one.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Field("mass", &RigidBody::mass).Min(0);
    t.Field("isKinematic", &RigidBody::isKinematic);
    t.Field("useGravity", &RigidBody::useGravity);
    t.Field("freezePosition", &RigidBody::freezePosition);
    t.Field("freezeRotation", &RigidBody::freezeRotation);
    t.Field("drag", &RigidBody::drag).Min(0);
    t.Field("angularDrag", &RigidBody::angularDrag).Min(0);
}

Vec3 RigidBody::velocity() const {
    if (world_ && slot_) return world_->BodyVelocity(*this);
    return pendingVelocity_.value_or(Vec3{});
}

void RigidBody::SetVelocity(Vec3 v) {
    if (world_ && slot_) world_->SetBodyVelocity(*this, v);
    else pendingVelocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
    if (world_ && slot_) return world_->BodyAngularVelocity(*this);
    return pendingAngular_.value_or(Vec3{});
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (world_ && slot_) world_->SetBodyAngularVelocity(*this, w);
    else pendingAngular_ = w;
}

void RigidBody::SetKinematic(bool kinematic) {
    // The field changes before the world is told, because the call passes the body itself and not
    // the new value.
    isKinematic = kinematic;
    if (world_) world_->BodySettingsChanged(*this);
}

void RigidBody::SetUseGravity(bool on) {
    useGravity = on;
    if (world_) world_->BodySettingsChanged(*this);
}

// One move is held at a time: a second call before the first is taken up replaces it.
void RigidBody::MovePosition(Vec3 p) { movePosition_ = p; }
void RigidBody::MoveRotation(Quat q) { moveRotation_ = q.Normalized(); }

Vec3 RigidBody::position() const {
    Vec3 p;
    Quat q;
    // When BodyPose answers false, its outputs are ignored and the object's own place is used
    // instead.
    if (world_ && world_->BodyPose(*this, p, q)) return p;
    return objectPtr() ? object().position() : Vec3{};
}

Quat RigidBody::rotation() const {
    Vec3 p;
    Quat q;
    if (world_ && world_->BodyPose(*this, p, q)) return q;
    return objectPtr() ? object().rotation() : Quat{};
}

bool RigidBody::sleeping() const { return world_ && world_->BodySleeping(*this); }

void RigidBody::WakeUp() {
    if (world_) world_->WakeBody(*this);
}

bool RigidBody::inWorld() const {
    Vec3 p;
    Quat q;
    return world_ && world_->BodyPose(*this, p, q);
}

}  // namespace platform
