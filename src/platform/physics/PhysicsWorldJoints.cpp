// PhysicsWorld: joints, their constraints and the limits held after each step.
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/BodySlot.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderSlot.h"
#include "platform/physics/ContactRecord.h"
#include "platform/physics/Joint.h"
#include "platform/physics/JointSlot.h"
#include "platform/physics/PhysicsWorldInternals.h"
#include "platform/physics/RigidBody.h"

namespace platform {

using namespace physics_internal;

void PhysicsWorld::DetachJointsOf(BodySlot& b) {
    for (JointSlot* j : b.joints) {
        RemoveJointConstraint(*j);
        BodySlot* other = j->limb == &b ? j->parent : j->limb;
        if (other) other->joints.erase(std::remove(other->joints.begin(), other->joints.end(), j), other->joints.end());
        j->limb = j->parent = nullptr;
        j->captured = false;
    }
    b.joints.clear();
}

void PhysicsWorld::RemoveJointConstraint(JointSlot& j) {
    if (j.inWorld) world_->removeConstraint(j.constraint.get());
    j.inWorld = false;
    j.constraint.reset();
}

bool PhysicsWorld::CaptureJointFrames(JointSlot& j) {
    Joint& jc = *j.component;
    const SceneObject& limbObj = j.limb->component->object();
    if (!j.captured) {
        j.restLimb = j.parent ? FrameOf(j.parent->component->object()).inverse() * FrameOf(limbObj) : FrameOf(limbObj);
        j.captured = true;
    }
    Vec3 axis = jc.axis.Normalized();
    if (axis.SqrLength() < 0.5f) {
        if (!j.reported) engine_.log().Error("physics: " + Where(jc) + ", component Joint, field \"axis\": the axis has no length; using [1, 0, 0]");
        j.reported = true;
        axis = Vec3::Right();
    }
    // Bullet twists a cone-twist joint about the frame's x axis and turns a hinge about its z axis.
    Vec3 frameAxis = jc.kind == JointKind::Hinge ? Vec3::Forward() : Vec3::Right();
    btTransform anchorWorld = ToBt(jc.object().TransformPoint(jc.anchor), jc.object().rotation() * FromTo(frameAxis, axis));
    j.inLimb = FrameOf(limbObj).inverse() * anchorWorld;
    j.inParent = j.restLimb * j.inLimb;
    j.kind = static_cast<int>(jc.kind);
    j.axis = ToBt(jc.axis);
    j.anchor = ToBt(jc.anchor);
    return true;
}

void PhysicsWorld::RefreshJoint(JointSlot& j) {
    Joint& jc = *j.component;
    RigidBody* limbRb = jc.object().GetComponentInParent<RigidBody>();
    BodySlot* limb = limbRb ? limbRb->slot_ : nullptr;
    bool toWorld = jc.connectedBody == nullptr;
    BodySlot* parent = !toWorld && liveBodies_.count(jc.connectedBody) ? jc.connectedBody->slot_ : nullptr;
    if (limb != j.limb || parent != j.parent || toWorld != j.toWorld) {
        RemoveJointConstraint(j);
        for (BodySlot* b : {j.limb, j.parent})
            if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
        j.limb = limb;
        j.parent = parent;
        j.toWorld = toWorld;
        for (BodySlot* b : {limb, parent})
            if (b && std::find(b->joints.begin(), b->joints.end(), &j) == b->joints.end()) b->joints.push_back(&j);
        j.captured = false;
    }
    auto report = [&](const std::string& what) {
        if (!j.reported) engine_.log().Error("physics: " + Where(jc) + ", component Joint: " + what);
        j.reported = true;
    };
    if (!limb) { report("no RigidBody on the object or above it; the joint holds nothing"); return; }
    if (limb == parent) { report("field \"connectedBody\" is the joint's own body; the joint holds nothing"); return; }
    if (!toWorld && !parent) return;  // the connected body is not in the physics world (yet, or any more)
    bool fieldsChanged = j.kind != static_cast<int>(jc.kind) || j.axis != ToBt(jc.axis) || j.anchor != ToBt(jc.anchor);
    float limits[4] = {jc.lowLimit, jc.highLimit, jc.swingLimit, jc.twistLimit};
    if (!std::equal(limits, limits + 4, j.limits)) {
        std::copy(limits, limits + 4, j.limits);
        fieldsChanged = true;
    }
    if (!j.captured || fieldsChanged) {
        RemoveJointConstraint(j);
        CaptureJointFrames(j);
    }
    if (j.constraint || !limb->body || !limb->inWorld || (parent && (!parent->body || !parent->inWorld))) return;

    btTransform inA = Offset(limb->com).inverse() * j.inLimb;
    btTransform inB = parent ? Offset(parent->com).inverse() * j.inParent : j.inParent;
    btRigidBody& a = *limb->body;
    btRigidBody& b = parent ? *parent->body : btTypedConstraint::getFixedBody();
    if (jc.kind == JointKind::Hinge) {
        float lo = jc.lowLimit, hi = jc.highLimit;
        if (lo > hi) {
            report("field \"lowLimit\" (" + std::to_string(lo) + ") is above \"highLimit\" (" + std::to_string(hi) +
                   "); the two are swapped");
            std::swap(lo, hi);
        }
        auto hinge = std::make_unique<btHingeConstraint>(a, b, inA, inB, false);
        hinge->setLimit(lo * kDegToRad, hi * kDegToRad);
        j.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(a, b, inA, inB);
        float swing = std::max(jc.swingLimit, 0.5f) * kDegToRad;
        cone->setLimit(swing, swing, std::max(jc.twistLimit, 0.5f) * kDegToRad);
        j.constraint = std::move(cone);
    }
    // Limbs held together pass through each other where they meet.
    world_->addConstraint(j.constraint.get(), true);
    j.inWorld = true;
}

// Bullet holds a limit only once a limb has passed it, so a limb spinning fast on an impact
// passes by its spin times the step. After each step such a limb is turned back onto its
// limit about the anchor, and its spin outwards taken away.
void PhysicsWorld::ProjectJoints() {
    for (JointSlot* j : jointOrder_) {
        if (!j->alive || !j->inWorld || !j->limb || j->limb->effectiveKinematic()) continue;
        Joint& jc = *j->component;
        btRigidBody& a = *j->limb->body;
        btTransform inA = Offset(j->limb->com).inverse() * j->inLimb;
        btTransform inB = j->parent ? Offset(j->parent->com).inverse() * j->inParent : j->inParent;
        btTransform frameB = j->parent ? j->parent->body->getWorldTransform() * inB : inB;
        btTransform frameA = a.getWorldTransform() * inA;
        btQuaternion d = frameB.getRotation().inverse() * frameA.getRotation();
        if (d.w() < 0) d = -d;
        bool hinge = jc.kind == JointKind::Hinge;
        btVector3 axis = hinge ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
        btScalar along = d.x() * axis.x() + d.y() * axis.y() + d.z() * axis.z();
        btQuaternion twist(axis.x() * along, axis.y() * along, axis.z() * along, d.w());
        if (twist.length2() < 1e-12f) twist = btQuaternion::getIdentity();
        twist.normalize();
        btQuaternion swing = d * twist.inverse();
        btScalar twistAngle = 2 * std::atan2(along, d.w());
        if (twistAngle > SIMD_PI) twistAngle -= SIMD_2_PI;
        btScalar lo, hi;
        if (hinge) {
            lo = std::min(jc.lowLimit, jc.highLimit) * kDegToRad;
            hi = std::max(jc.lowLimit, jc.highLimit) * kDegToRad;
        } else {
            hi = std::max(jc.twistLimit, 0.5f) * kDegToRad;
            lo = -hi;
        }
        // Bullet's own soft limit handles the last degrees: a limb resting on its limit sits a
        // little past it, and turning it back every step would make it shake.
        constexpr btScalar kSlack = 3.0f * kDegToRad;
        btScalar clampedTwist = std::clamp(twistAngle, lo - kSlack, hi + kSlack);
        bool twistOut = clampedTwist != twistAngle;
        btScalar swingAngle = 2 * std::acos(std::min<btScalar>(1, std::fabs(swing.w())));
        // A hinge turns about its axis only: its lean is an error, held to the slack too.
        btScalar swingMax = hinge ? kSlack : std::max(jc.swingLimit, 0.5f) * kDegToRad + kSlack;
        bool swingOut = swingAngle > swingMax;
        if (twistOut || swingOut) {
            btVector3 swingAxis(swing.x(), swing.y(), swing.z());
            if (swingAxis.length2() > 1e-12f) swingAxis.normalize();
            else swingAxis = btVector3(0, 1, 0);
            if (swingOut) swing = btQuaternion(swingAxis, swingMax);
            if (twistOut) twist = btQuaternion(axis, clampedTwist);
            btQuaternion fixed = frameB.getRotation() * (swing * twist);
            // Turn the limb about its anchor, which stays where it is.
            btVector3 anchor = frameA.getOrigin();
            btQuaternion bodyRot = fixed * inA.getRotation().inverse();
            a.setCenterOfMassTransform(btTransform(bodyRot, anchor - btMatrix3x3(bodyRot) * inA.getOrigin()));
            // No spin further out.
            btVector3 parentSpin = j->parent ? j->parent->body->getAngularVelocity() : btVector3(0, 0, 0);
            btVector3 rel = a.getAngularVelocity() - parentSpin;
            auto stop = [&](const btVector3& worldAxis, btScalar outward) {
                btScalar rate = rel.dot(worldAxis);
                if (rate * outward > 0) rel -= worldAxis * rate;
            };
            if (twistOut) stop(frameB.getBasis() * axis, twistAngle > hi ? 1 : -1);
            if (swingOut) stop(frameB.getBasis() * swingAxis, 1);
            a.setAngularVelocity(parentSpin + rel);
        }
        // The same for an anchor pulled away from its parent's: the limb goes back onto it.
        btVector3 anchorA = (a.getWorldTransform() * inA).getOrigin();
        btVector3 gap = frameB.getOrigin() - anchorA;
        constexpr btScalar kGapSlack = 0.03f;  // a limb pressed against another stretches its joint a little
        if (gap.length2() > kGapSlack * kGapSlack) {
            btTransform t = a.getWorldTransform();
            t.setOrigin(t.getOrigin() + gap);
            a.setCenterOfMassTransform(t);
            btVector3 dir = gap.normalized();
            btVector3 va = a.getVelocityInLocalPoint(anchorA + gap - t.getOrigin());
            btVector3 vb = j->parent ? j->parent->body->getVelocityInLocalPoint(frameB.getOrigin() - j->parent->body->getWorldTransform().getOrigin())
                                     : btVector3(0, 0, 0);
            btScalar apart = (vb - va).dot(dir);  // > 0: the parent's anchor runs away along the gap
            if (apart > 0) a.setLinearVelocity(a.getLinearVelocity() + dir * apart);
        }
    }
}

}  // namespace platform
