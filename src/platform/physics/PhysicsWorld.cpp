// PhysicsWorld: the world itself, components coming and going, the step, queries and settings.
// Bodies, joints and contacts are in PhysicsWorldBodies.cpp, PhysicsWorldJoints.cpp and
// PhysicsWorldContacts.cpp.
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

// Keeps, beside Bullet's nearest hit, the index of the compound child that was struck, which
// Raycast needs to tell a body's colliders apart. A closer hit overwrites the index together with
// the rest; -1 means the object struck is not a compound.
struct NearestRayHit : btCollisionWorld::ClosestRayResultCallback {
    int child = -1;
    NearestRayHit(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    // Smaller pools than Bullet's 4096 of each: the levels hold a few hundred contacts at most,
    // and a pool is written through when made. Past its size Bullet allocates as it goes.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps plain pointers to the four objects made above. They are declared before
    // world_, so they are also destroyed after it.
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    // Bullet's usual ten solver passes; joint limits are held after the step (ProjectJoints).
    world_->getSolverInfo().m_numIterations = 10;
    // Components that were in the world before the physics was.
    for (size_t i = 0; i < engine.sceneCount(); ++i)
        engine.sceneAt(i)->ForEachObject([this](SceneObject* o) {
            for (size_t k = 0; k < o->components().size(); ++k) ComponentAdded(o->components()[k].get());
        });
}

// Components may outlive the world, so each one's world_ and slot_ are cleared; later calls on
// them then find no world. Constraints go first because they refer to the bodies they join.
PhysicsWorld::~PhysicsWorld() {
    for (auto& j : joints_) {
        RemoveJointConstraint(*j);
        if (j->component) { j->component->world_ = nullptr; j->component->slot_ = nullptr; }
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        if (b->component) { b->component->world_ = nullptr; b->component->slot_ = nullptr; }
    }
    for (auto& c : colliders_) {
        if (c->inWorld) world_->removeCollisionObject(c->object.get());
        if (c->component) { c->component->world_ = nullptr; c->component->slot_ = nullptr; }
    }
    // Freed from user to used: constraints refer to bodies, and the bodies' compounds point to
    // shapes that the collider slots own.
    joints_.clear();
    bodies_.clear();
    colliders_.clear();
}

std::string PhysicsWorld::Where(const Component& c) const {
    return "object \"" + (c.objectPtr() ? c.object().path() : std::string("?")) + "\"";
}

// ---- components coming and going ----

void PhysicsWorld::ComponentAdded(Component* c) {
    // Only makes the slot; the Bullet body or shape is built by the next Refresh. A component that
    // already has a slot is ignored, so adding it twice does no harm. Bodies and colliders draw
    // serials from one counter, which gives them a fixed creation order.
    if (auto* rb = ComponentCast<RigidBody>(c)) {
        if (rb->slot_) return;
        auto s = std::make_unique<BodySlot>();
        s->component = rb;
        s->serial = nextSerial_++;
        rb->world_ = this;
        rb->slot_ = s.get();
        liveBodies_.insert(rb);
        bodies_.push_back(std::move(s));
        // A new body may take over colliders on its object or below it, so attachments are looked
        // up again.
        attachmentsDirty_ = orderDirty_ = true;
    } else if (auto* col = ComponentCast<Collider>(c)) {
        if (col->slot_) return;
        auto s = std::make_unique<ColliderSlot>();
        s->component = col;
        s->serial = nextSerial_++;
        col->world_ = this;
        col->slot_ = s.get();
        colliders_.push_back(std::move(s));
        attachmentsDirty_ = true;
    } else if (auto* j = ComponentCast<Joint>(c)) {
        if (j->slot_) return;
        auto s = std::make_unique<JointSlot>();
        s->component = j;
        j->world_ = this;
        j->slot_ = s.get();
        joints_.push_back(std::move(s));
        orderDirty_ = true;
        // The limits count from the pose the scene data gives, before anything animates it.
        RefreshJoint(*joints_.back());
    }
}

void PhysicsWorld::ComponentRemoved(Component* c) {
    // Cuts the links between component and slot at once but only marks the slot dead, since
    // contact records and running callbacks may still point to it. Refresh frees it later. A
    // component without a slot is ignored.
    if (auto* rb = ComponentCast<RigidBody>(c)) {
        BodySlot* b = rb->slot_;
        if (!b) return;
        DetachJointsOf(*b);
        RemoveBodyFromWorld(*b);
        b->alive = false;
        b->component = nullptr;
        rb->slot_ = nullptr;
        rb->world_ = nullptr;
        liveBodies_.erase(rb);
        for (auto& col : colliders_)
            if (col->body == b) col->body = nullptr;  // its shape stays until the next refresh
        attachmentsDirty_ = orderDirty_ = deadSlots_ = true;
    } else if (auto* col = ComponentCast<Collider>(c)) {
        ColliderSlot* s = col->slot_;
        if (!s) return;
        RemoveStatic(*s);
        // The dead slot still owns a shape inside the body's compound. Refresh rebuilds the body
        // before it frees dead slots, so the compound never holds a freed shape.
        if (s->body) s->body->shapeDirty = true;
        s->alive = false;
        s->component = nullptr;
        col->slot_ = nullptr;
        col->world_ = nullptr;
        deadSlots_ = true;
    } else if (auto* j = ComponentCast<Joint>(c)) {
        JointSlot* s = j->slot_;
        if (!s) return;
        RemoveJointConstraint(*s);
        // Taken off both bodies' lists, because RemoveBodyFromWorld walks them and would otherwise
        // follow a pointer to a freed slot.
        for (BodySlot* b : {s->limb, s->parent})
            if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), s), b->joints.end());
        s->limb = s->parent = nullptr;
        s->alive = false;
        s->component = nullptr;
        j->slot_ = nullptr;
        j->world_ = nullptr;
        deadSlots_ = orderDirty_ = true;
    }
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
    // Refresh comes first: the two calls after it walk bodyOrder_, which is sorted again there
    // when bodies have come or gone. Moves follow the sync, so a kinematic sweep starts from the
    // pose the physics last had.
    Refresh();
    SyncFromScene();
    ApplyMoves();
    // One Bullet step of exactly the fixed length: no substeps, no interpolation.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    ProjectJoints();
    CollectContacts();
    WriteBack();
    // Callbacks run last, when the objects already stand where the step left them, since they may
    // change or destroy anything.
    DispatchBegins();
}

// ---- queries and settings ----

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    // The bodies carry a flag that shuts out the world's gravity, so each one that uses gravity is
    // set here. It is also woken, as a sleeping body would not notice the change.
    for (auto& bp : bodies_)
        if (bp->alive && bp->body && bp->gravity && !bp->effectiveKinematic()) {
            bp->body->setGravity(ToBt(g));
            bp->body->activate(true);
        }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    // Brings shapes and poses up to date before the ray is cast, so a move made since the last
    // step counts. hit is written only when the result is true.
    Refresh();
    SyncFromScene();
    Vec3 dir = direction.Normalized();
    // A normalized direction has squared length 1, so the 0.5 test turns away a zero vector.
    // Writing the distance test as a negation turns away NaN as well as zero and negative
    // distances.
    if (dir.SqrLength() < 0.5f || !(maxDistance > 0)) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    NearestRayHit cb(from, to);
    // The ray asks for all groups, yet a body with nothing solid has group and mask 0, so the ray
    // passes through its placeholder sphere.
    cb.m_collisionFilterGroup = kAllGroups;
    cb.m_collisionFilterMask = kAllGroups;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderSlot* c = ColliderOf(cb.m_collisionObject, cb.child);
    if (!c || !c->alive) return false;
    hit.collider = c->component;
    hit.body = c->body ? c->body->component : nullptr;
    hit.object = c->component->objectPtr();
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    // The fraction runs along the whole ray: 0.25 of a maxDistance of 20 is a distance of 5.
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return true;
}

size_t PhysicsWorld::bodyCount() const {
    return size_t(std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b->alive && b->inWorld; }));
}

size_t PhysicsWorld::staticColliderCount() const {
    return size_t(std::count_if(colliders_.begin(), colliders_.end(), [](auto& c) { return c->alive && c->inWorld; }));
}

// Refresh compares every component with its slot and so finds the change by itself; the argument
// is not needed.
void PhysicsWorld::BodySettingsChanged(RigidBody&) { Refresh(); }
void PhysicsWorld::ColliderSettingsChanged(Collider&) { Refresh(); }

BodySlot* PhysicsWorld::SlotOf(const RigidBody* rb) const { return rb ? rb->slot_ : nullptr; }

Vec3 PhysicsWorld::BodyVelocity(const RigidBody& rb) const {
    BodySlot* b = SlotOf(&rb);
    if (!b || !b->body || b->shapeDirty) return rb.pendingVelocity_.value_or(Vec3{});
    return FromBt(b->body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(RigidBody& rb, Vec3 v) {
    BodySlot* b = SlotOf(&rb);
    // A velocity set before the body exists, or while a rebuild is due, waits in the component
    // until RebuildBody applies it.
    if (!b || !b->body || b->shapeDirty) { rb.pendingVelocity_ = v; return; }
    if (b->effectiveKinematic()) return;
    b->body->setLinearVelocity(ToBt(v));
    // Setting a zero velocity does not wake a sleeping body.
    if (v.SqrLength() > 0) b->body->activate(true);
}

Vec3 PhysicsWorld::BodyAngularVelocity(const RigidBody& rb) const {
    BodySlot* b = SlotOf(&rb);
    if (!b || !b->body || b->shapeDirty) return rb.pendingAngular_.value_or(Vec3{});
    return FromBt(b->body->getAngularVelocity());
}

void PhysicsWorld::SetBodyAngularVelocity(RigidBody& rb, Vec3 w) {
    BodySlot* b = SlotOf(&rb);
    if (!b || !b->body || b->shapeDirty) { rb.pendingAngular_ = w; return; }
    if (b->effectiveKinematic()) return;
    b->body->setAngularVelocity(ToBt(w));
    if (w.SqrLength() > 0) b->body->activate(true);
}

bool PhysicsWorld::BodyPose(const RigidBody& rb, Vec3& position, Quat& rotation) const {
    BodySlot* b = SlotOf(&rb);
    if (!b || !b->body || !b->inWorld) return false;
    // Bullet's transform sits at the centre of mass, so the offset is taken off to get the
    // object's pose. With com (0, 1, 0) and no rotation, a body at height 3 gives an object at
    // height 2.
    btTransform t = b->body->getWorldTransform() * Offset(b->com).inverse();
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation());
    return true;
}

bool PhysicsWorld::BodySleeping(const RigidBody& rb) const {
    BodySlot* b = SlotOf(&rb);
    return b && b->body && b->inWorld && !b->effectiveKinematic() && b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeBody(RigidBody& rb) {
    BodySlot* b = SlotOf(&rb);
    if (b && b->body && !b->effectiveKinematic()) b->body->activate(true);
}

bool PhysicsWorld::JointActive(const Joint& j) const { return j.slot_ && j.slot_->inWorld; }

}  // namespace platform
