// PhysicsWorld: bodies and static colliders, built from the components and kept in step with
// the scene (kinematic moves are swept).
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

namespace {

// Every hit of a swept shape, not only the nearest: a kinematic move touches all it passes.
struct SweepHits : btCollisionWorld::ConvexResultCallback {
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 point, normal;
    };
    const btCollisionObject* self = nullptr;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The mover's own colliders are all children of the one object self, so this test leaves
        // them all out. checkCollideWith honours pairs told to ignore each other, as Bullet does
        // for bodies joined by a constraint that switches off their collisions.
        if (other == self || !self->checkCollideWith(other)) return false;
        return ConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Bullet fills m_hitPointLocal with a world-space point in spite of its name, so only the
        // normal may need turning.
        hits.push_back({r.m_hitCollisionObject, child, float(r.m_hitFraction), r.m_hitPointLocal, n});
        return m_closestHitFraction;  // left at 1, so that the sweep goes on past this hit
    }
};

}  // namespace

// ---- structure ----

void PhysicsWorld::Refresh() {
    // Works in an order where each pass feeds the next: bodies exist before colliders attach to
    // them, colliders mark the bodies whose make-up changed, those are rebuilt, joints follow once
    // bodies are in or out of the world, and dead slots are freed after the last user has let go.
    // Passes compare with what the slots remember, so a call with nothing changed does little.
    for (auto& bp : bodies_) {
        BodySlot& b = *bp;
        if (!b.alive) continue;
        if (!b.body) CreateBody(b);
        ApplyBodySettings(b);
    }
    if (attachmentsDirty_) {
        for (auto& cp : colliders_)
            if (cp->alive) ResolveAttachment(*cp);
        attachmentsDirty_ = false;
    }
    std::vector<std::unique_ptr<btConvexShape>> retired;  // may still be inside a body until it is rebuilt
    for (auto& cp : colliders_) {
        ColliderSlot& c = *cp;
        if (!c.alive) continue;
        Collider& comp = *c.component;
        bool part = comp.isActiveAndEnabled();
        bool solid = part && !comp.isTrigger;
        // The scale's sign is dropped, so a mirrored object at scale -2 has the same key and shape
        // as one at 2.
        Collider::ShapeKey key = comp.Key(Abs(comp.object().lossyScale()));
        bool shapeChanged = !c.hasKey || key != c.key;
        if (shapeChanged) {
            if (c.shape) retired.push_back(std::move(c.shape));
            c.shape = comp.MakeShape(Abs(comp.object().lossyScale()));
            btVector3 lo, hi;
            c.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            // Both come from the unrotated bounding box and serve Sweep. A box of 2 by 0.2 by 1
            // has thickness 0.2 and reach about 1.12, half its diagonal.
            c.thickness = float(std::min({size.x(), size.y(), size.z()}));
            c.reach = float(size.length() * 0.5f);
            c.key = key;
            c.hasKey = true;
        }
        bool changed = shapeChanged || part != c.part || solid != c.solid;
        c.part = part;
        c.solid = solid;
        if (c.body) {
            // The body is rebuilt even when only part changed, because a trigger counts for the
            // mass though it is not in the compound.
            if (changed) c.body->shapeDirty = true;
        } else if (changed || c.inWorld != c.solid) {
            // Also reached with nothing changed when the collider's body was removed:
            // ComponentRemoved cleared c.body, leaving a solid collider that is not in the world.
            UpdateStatic(c);
        }
    }
    for (auto& bp : bodies_) {
        BodySlot& b = *bp;
        if (!b.alive) continue;
        bool wanted = b.component->object().activeInHierarchy();
        // A rebuild settles membership itself, putting the body back only if its object is active;
        // the other branches just move it in or out.
        if (b.shapeDirty) RebuildBody(b);
        else if (wanted && !b.inWorld) AddBodyToWorld(b);
        else if (!wanted && b.inWorld) RemoveBodyFromWorld(b);
    }
    // Joints come after bodies because taking a body out, as a rebuild does, also removes the
    // constraints on it.
    for (auto& jp : joints_)
        if (jp->alive) RefreshJoint(*jp);
    // Sorted before the dead slots are freed, so that the order lists no longer name them.
    if (orderDirty_) SortBodies();
    // A callback that changes a setting gets here through Refresh; freeing slots then would pull
    // them from under the contact records being delivered.
    if (deadSlots_ && !dispatching_) {
        auto dead = [](auto& p) { return !p->alive; };
        joints_.erase(std::remove_if(joints_.begin(), joints_.end(), dead), joints_.end());
        bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), dead), bodies_.end());
        colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), dead), colliders_.end());
        deadSlots_ = false;
    }
    if (wakeAll_) {
        for (auto& bp : bodies_)
            if (bp->alive && bp->inWorld && !bp->effectiveKinematic()) bp->body->activate(true);
        wakeAll_ = false;
    }
}

void PhysicsWorld::CreateBody(BodySlot& b) {
    // Bullet needs a shape from the start. The sphere also stands in whenever the body has no
    // solid collider, with a group and mask that let it touch nothing.
    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.placeholder.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyOwner);
    b.body->setUserPointer(&b);
    // Gravity is each body's own: a limb may hang weightless beside a falling one.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // A body resting this still for two seconds sleeps; a limb lying on the ground creeps a
    // little under its joints and would never get under lower thresholds.
    b.body->setSleepingThresholds(0.15f, 0.3f);
    // Mass, shape and kind are still blank; this makes the same Refresh fill them in through
    // RebuildBody.
    b.shapeDirty = true;
}

void PhysicsWorld::ApplyBodySettings(BodySlot& b) {
    RigidBody& rb = *b.component;
    // The slot's mass and kind are copied only in RebuildBody, since a new mass needs a new
    // inertia and a new kind needs other flags and groups.
    if (rb.mass != b.mass || rb.isKinematic != b.kinematic) b.shapeDirty = true;  // mass properties and kind
    if (!b.body) return;
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        b.body->setGravity(b.gravity ? ToBt(gravity_) : btVector3(0, 0, 0));
        if (b.gravity && b.inWorld) b.body->activate(true);
    }
    if (!(rb.freezePosition == b.freezePosition) || !(rb.freezeRotation == b.freezeRotation)) {
        b.freezePosition = rb.freezePosition;
        b.freezeRotation = rb.freezeRotation;
        const AxisFlags& p = b.freezePosition;
        const AxisFlags& r = b.freezeRotation;
        // A factor of 0 stops motion along that axis: freezing only y gives (1, 0, 1).
        b.body->setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
        b.body->setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        float dt = engine_.time().fixedDeltaTime;
        b.body->setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
    }
}

void PhysicsWorld::RebuildBody(BodySlot& b) {
    // Bullet sorts a body by kind and filter groups when it is added, so it must be out of the
    // world while these change.
    if (b.inWorld) RemoveBodyFromWorld(b);
    RigidBody& rb = *b.component;
    SceneObject& obj = rb.object();
    btTransform frameInv = FrameOf(obj).inverse();

    // Every enabled collider counts for the centre of mass and the inertia, triggers
    // included, so that making a limb solid does not shift its mass.
    std::vector<ColliderSlot*> parts;
    for (auto& cp : colliders_) {
        ColliderSlot& c = *cp;
        if (!c.alive || c.body != &b) continue;
        // Stays -1 for a collider that does not enter the compound, so SyncFromScene will not move
        // a child that is not there.
        c.childIndex = -1;
        if (!c.part) continue;
        c.relative = frameInv * ColliderWorldPose(*c.component);
        parts.push_back(&c);
    }
    Vec3 sum;
    float volume = 0;
    for (ColliderSlot* c : parts) {
        // The floor keeps the total above zero when a scale of 0 flattens every part, so the
        // division below is sound.
        float v = std::max(c->component->Volume(Abs(c->component->object().lossyScale())), 1e-6f);
        sum += FromBt(c->relative.getOrigin()) * v;
        volume += v;
    }
    // The mean of the collider centres weighted by volume, as if all had one density: volume 3 at
    // x = 0 and volume 1 at x = 4 give x = 1.
    b.com = volume > 0 ? sum / volume : Vec3{};
    // Bullet takes a body's origin as its centre of mass, so every child is shifted by -com. In
    // the example above, the children land at x = -1 and x = 3.
    btTransform toCom = Offset(b.com).inverse();

    // This frees the old compound. The body is out of the world, and setCollisionShape below gives
    // it a new shape before anything reads it.
    b.compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    b.children.clear();
    // A throwaway compound of all the parts, used only for the inertia; the kept one holds just
    // the solid parts. Neither owns the shapes, which stay with the collider slots.
    btCompoundShape massShape(false, int(parts.size()));
    for (ColliderSlot* c : parts) {
        btTransform local = toCom * c->relative;
        massShape.addChildShape(local, c->shape.get());
        if (!c->solid) continue;
        // The index is the same in b.children and in the compound. Sweep relies on this, so both
        // must be filled together and in one order.
        c->childIndex = int(b.children.size());
        b.compound->addChildShape(local, c->shape.get());
        b.children.push_back(c);
    }
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : b.compound.get());

    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    if (b.effectiveKinematic()) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet derives no velocity from the moves of a sleeping kinematic body, so this one is
        // never allowed to sleep.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (!parts.empty()) massShape.calculateLocalInertia(rb.mass, inertia);
        // A flat or missing shape still turns: never a zero inertia.
        float least = 0.01f * rb.mass;
        // Bullet reads a zero inertia as an axis that cannot turn. With mass 2 the least value is
        // 0.02 on each axis.
        for (int i = 0; i < 3; ++i) inertia[i] = std::max(float(inertia[i]), least);
        b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setMassProps(rb.mass, inertia);
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
    }
    b.body->updateInertiaTensor();
    // A body that turns kinematic loses its gravity here, and one that turns dynamic gets it back.
    b.body->setGravity(b.gravity && !b.effectiveKinematic() ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.body->setCenterOfMassTransform(FrameOf(obj) * Offset(b.com));
    // Marks the object's pose as taken in, so SyncFromScene does not teleport the body to it
    // again.
    b.seenVersion = obj.transformVersion();

    if (b.children.empty()) b.group = b.mask = 0;  // nothing solid: takes part in no contact
    else if (b.effectiveKinematic()) { b.group = kKinematicGroup; b.mask = kAllGroups; }
    else { b.group = kDynamicGroup; b.mask = kAllGroups; }
    // Must be cleared before the pending velocities are applied: while it is set, SetBodyVelocity
    // only stores the value as pending, and the reset after it would lose it.
    b.shapeDirty = false;
    if (obj.activeInHierarchy()) AddBodyToWorld(b);

    if (rb.pendingVelocity_) { SetBodyVelocity(rb, *rb.pendingVelocity_); rb.pendingVelocity_.reset(); }
    if (rb.pendingAngular_) { SetBodyAngularVelocity(rb, *rb.pendingAngular_); rb.pendingAngular_.reset(); }
}

void PhysicsWorld::AddBodyToWorld(BodySlot& b) {
    if (b.inWorld) return;
    // The pose is read afresh because SyncFromScene passes over bodies outside the world, so the
    // object may have moved meanwhile.
    btTransform t = FrameOf(b.component->object()) * Offset(b.com);
    b.body->setCenterOfMassTransform(t);
    // For a kinematic body the call above leaves this transform at the old pose, and Bullet would
    // read the difference as a velocity.
    b.body->setInterpolationWorldTransform(t);
    b.seenVersion = b.component->object().transformVersion();
    world_->addRigidBody(b.body.get(), b.group, b.mask);
    // addRigidBody clears a kinematic body's flag to sleep: keep it awake.
    if (b.effectiveKinematic()) b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodySlot& b) {
    // Constraints hold references to both bodies, so they are taken off before the body leaves;
    // the solver must not meet a joint with one end missing.
    for (JointSlot* j : b.joints) RemoveJointConstraint(*j);
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
    wakeAll_ = true;  // what rested on it falls
}

void PhysicsWorld::ResolveAttachment(ColliderSlot& c) {
    RigidBody* rb = c.component->object().GetComponentInParent<RigidBody>();
    // A RigidBody the world has not taken in yet has no slot. The collider counts as static until
    // ComponentAdded asks for attachments to be resolved again.
    BodySlot* nb = rb ? rb->slot_ : nullptr;
    if (nb == c.body) return;
    // Both the body left and the body joined are rebuilt, since each one's mass and compound
    // change.
    if (c.body) c.body->shapeDirty = true;
    if (nb) {
        nb->shapeDirty = true;
        // From now on the collider is a child of the body's compound; its own static object would
        // be a second copy of it.
        RemoveStatic(c);
    }
    c.body = nb;
    if (!nb) c.hasKey = false;  // rebuilt as a static collider in this refresh
}

void PhysicsWorld::UpdateStatic(ColliderSlot& c) {
    if (!c.solid) {
        RemoveStatic(c);
        return;
    }
    if (c.inWorld) {
        // Taking the object out drops its broadphase entry and the contacts cached for the old
        // shape; it is added again below with the new one.
        world_->removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kStaticOwner);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.shape.get());
    c.object->setWorldTransform(ColliderWorldPose(*c.component));
    c.seenVersion = c.component->object().transformVersion();
    // The mask leaves out the static group, so two static colliders never form a pair.
    world_->addCollisionObject(c.object.get(), kStaticGroup, kDynamicGroup | kKinematicGroup);
    c.inWorld = true;
    wakeAll_ = true;
}

void PhysicsWorld::RemoveStatic(ColliderSlot& c) {
    if (!c.inWorld) return;
    world_->removeCollisionObject(c.object.get());
    c.inWorld = false;
    wakeAll_ = true;
}

void PhysicsWorld::SortBodies() {
    std::vector<std::pair<int, BodySlot*>> order;
    for (auto& bp : bodies_)
        if (bp->alive) order.push_back({DepthOf(bp->component->objectPtr()), bp.get()});
    // The stable sort keeps creation order among equal depths, so that a run repeats. Bodies A, B,
    // C, D at depths 2, 0, 1, 0 come out as B, D, C, A.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    bodyOrder_.clear();
    for (auto& [d, b] : order) bodyOrder_.push_back(b);
    // Joints nearer the root first: a limb is set right before the limbs it carries.
    std::vector<std::pair<int, JointSlot*>> joints;
    for (auto& jp : joints_)
        if (jp->alive) joints.push_back({DepthOf(jp->component->objectPtr()), jp.get()});
    std::stable_sort(joints.begin(), joints.end(), [](auto& a, auto& b) { return a.first < b.first; });
    jointOrder_.clear();
    for (auto& [d, j] : joints) jointOrder_.push_back(j);
    orderDirty_ = false;
}

// ---- following the scene ----

void PhysicsWorld::TeleportBody(BodySlot& b) {
    btTransform t = FrameOf(b.component->object()) * Offset(b.com);
    b.body->setWorldTransform(t);
    // Moving this transform too means that the jump gives a kinematic body no velocity, unlike a
    // move made in ApplyMoves.
    b.body->setInterpolationWorldTransform(t);
    if (!b.effectiveKinematic()) b.body->activate(true);
    // Brings the broadphase box along now, so that sweeps and rays before the next step find the
    // body at its new place.
    world_->updateSingleAabb(b.body.get());
}

void PhysicsWorld::SyncFromScene() {
    for (BodySlot* b : bodyOrder_) {
        if (!b->alive || !b->inWorld) continue;
        RigidBody& rb = *b->component;
        const SceneObject& o = rb.object();
        if (o.transformVersion() == b->seenVersion) continue;
        // A kinematic body with a move this step goes there by its move, sweeping from where
        // the physics last had it.
        bool moving = b->effectiveKinematic() && (rb.movePosition_ || rb.moveRotation_);
        if (!moving) TeleportBody(*b);
        // Noted for a moving body too, or the next sync would take the same change for a new one.
        b->seenVersion = o.transformVersion();
    }
    for (auto& cp : colliders_) {
        ColliderSlot& c = *cp;
        if (!c.alive) continue;
        const SceneObject& o = c.component->object();
        if (o.transformVersion() == c.seenVersion) continue;
        c.seenVersion = o.transformVersion();
        if (!c.body) {
            // A static collider outside the world needs no move, since UpdateStatic reads its pose
            // when it goes in.
            if (!c.inWorld) continue;
            c.object->setWorldTransform(ColliderWorldPose(*c.component));
            world_->updateSingleAabb(c.object.get());
            wakeAll_ = true;
        } else if (c.childIndex >= 0 && &o != c.body->component->objectPtr()) {
            // A collider on a child object of its body may be moved under it.
            btTransform rel = FrameOf(c.body->component->object()).inverse() * ColliderWorldPose(*c.component);
            // When the body's object moves, its children's versions change as well though their
            // place under it does not; this test leaves the compound alone then.
            if (!NearlySame(rel, c.relative)) {
                c.relative = rel;
                c.body->compound->updateChildTransform(c.childIndex, Offset(c.body->com).inverse() * rel, true);
                if (c.body->inWorld) world_->updateSingleAabb(c.body->body.get());
            }
        }
    }
    // Asked again here because moving a static collider above sets the flag after Refresh has
    // already dealt with it.
    if (wakeAll_) {
        for (BodySlot* b : bodyOrder_)
            if (b->alive && b->inWorld && !b->effectiveKinematic()) b->body->activate(true);
        wakeAll_ = false;
    }
}

void PhysicsWorld::ApplyMoves() {
    for (BodySlot* b : bodyOrder_) {
        if (!b->alive) continue;
        RigidBody& rb = *b->component;
        b->moved = false;
        if (!rb.movePosition_ && !rb.moveRotation_) continue;
        const SceneObject& o = rb.object();
        // The half of the move that was not asked for comes from the object, so a position alone
        // keeps the present rotation.
        Vec3 p = rb.movePosition_.value_or(o.position());
        Quat q = rb.moveRotation_.value_or(o.rotation());
        // Cleared before the test for being in the world: a move asked for while the body is out
        // is dropped, not saved for its return.
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        if (!b->inWorld) continue;
        btTransform to = ToBt(p, q) * Offset(b->com);
        if (b->effectiveKinematic()) {
            btTransform from = b->body->getWorldTransform();
            if (!b->children.empty() && !NearlySame(from, to)) Sweep(*b, from, to);
            // Bullet takes the kinematic body's velocity from this move.
            b->body->setWorldTransform(to);
        } else {
            // A dynamic body jumps to its new place without a sweep, so what lay between is not
            // touched.
            b->body->setWorldTransform(to);
            b->body->setInterpolationWorldTransform(to);
            b->body->activate(true);
        }
        world_->updateSingleAabb(b->body.get());
        b->moved = true;
        b->targetPosition = p;
        b->targetRotation = q;
    }
}

void PhysicsWorld::Sweep(BodySlot& b, const btTransform& from, const btTransform& to) {
    // Speed comes from the shift of the centre of mass alone and serves every hit: 0.5 units in a
    // step of 0.02 is 25.
    Vec3 speed = FromBt(to.getOrigin() - from.getOrigin()) / engine_.time().fixedDeltaTime;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderSlot* self = b.children[i];
        const btTransform& local = b.compound->getChildTransform(int(i));
        // The poses of the body's centre of mass become the collider's own start and end poses.
        btTransform a = from * local, z = to * local;
        // A move shorter than half the collider's own thickness cannot pass over anything that
        // the contacts at its new place would miss.
        float travel = float((z.getOrigin() - a.getOrigin()).length() +
                             a.getRotation().angleShortestPath(z.getRotation()) * self->reach);
        // travel adds to the shift the most that turning can carry a point at distance reach. A
        // shift of 0.1 and a turn of 0.5 radians at reach 0.4 make 0.3, so a collider 0.5 thick is
        // swept, as its half is 0.25.
        if (travel < 0.5f * self->thickness) continue;
        SweepHits cb;
        cb.self = b.body.get();
        cb.m_collisionFilterGroup = b.group;
        cb.m_collisionFilterMask = b.mask;
        world_->convexSweepTest(self->shape.get(), a, z, cb, 0);
        // Hits are kept in the order the collider meets them, with ties left as Bullet gave them.
        std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
        for (auto& h : cb.hits) {
            ColliderSlot* other = ColliderOf(h.object, h.child);
            if (!other || other == self || other->body == &b) continue;
            // The hit normal points from what was hit towards the mover.
            sweepHits_.push_back(ContactRecord::Between(self, other, FromBt(h.point), FromBt(h.normal), speed.Length()));
        }
    }
}

}  // namespace platform
