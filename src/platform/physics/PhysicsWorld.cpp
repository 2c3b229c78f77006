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
#include "platform/physics/RigidBody.h"

namespace platform {

namespace {

// Broadphase groups. Bullet's own defaults keep kinematic bodies away from static colliders;
// ours let them meet, so that a kinematic raft moved onto a rock touches it.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kKinematicGroup = 4;
constexpr int kAllGroups = kDynamicGroup | kStaticGroup | kKinematicGroup;

// What a Bullet collision object stands for.
constexpr int kBodyOwner = 1;
constexpr int kStaticOwner = 2;

constexpr float kDegToRad = 3.14159265358979f / 180.f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btTransform FrameOf(const SceneObject& o) { return ToBt(o.position(), o.rotation()); }

btTransform Offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

btTransform ColliderWorldPose(const Collider& c) {
    return ToBt(c.object().TransformPoint(c.center), c.object().rotation());
}

bool NearlySame(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1) < 1e-7f;
}

int DepthOf(const SceneObject* o) {
    int d = 0;
    for (const SceneObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

// Drag as a share of the speed lost per second, turned into Bullet's damping for one step:
// each step keeps 1 / (1 + drag * dt) of the speed.
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    double kept = 1.0 / (1.0 + double(drag) * dt);
    double d = 1.0 - std::pow(kept, 1.0 / dt);
    return float(std::clamp(d, 0.0, 1.0));
}

// The rotation that turns `from` onto `to`, both unit length.
Quat FromTo(Vec3 from, Vec3 to) {
    float d = Vec3::Dot(from, to);
    if (d > 0.99999f) return Quat::Identity();
    if (d < -0.99999f) {
        Vec3 side = std::fabs(from.x) < 0.9f ? Vec3::Right() : Vec3::Up();
        Vec3 axis = Vec3::Cross(from, side).Normalized();
        return Quat{axis.x, axis.y, axis.z, 0};
    }
    Vec3 c = Vec3::Cross(from, to);
    return Quat{c.x, c.y, c.z, 1 + d}.Normalized();
}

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
        if (other == self || !self->checkCollideWith(other)) return false;
        return ConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.push_back({r.m_hitCollisionObject, child, float(r.m_hitFraction), r.m_hitPointLocal, n});
        return m_closestHitFraction;  // left at 1, so that the sweep goes on past this hit
    }
};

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
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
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
    joints_.clear();
    bodies_.clear();
    colliders_.clear();
}

std::string PhysicsWorld::Where(const Component& c) const {
    return "object \"" + (c.objectPtr() ? c.object().path() : std::string("?")) + "\"";
}

// ---- components coming and going ----

void PhysicsWorld::ComponentAdded(Component* c) {
    if (auto* rb = dynamic_cast<RigidBody*>(c)) {
        if (rb->slot_) return;
        auto s = std::make_unique<BodySlot>();
        s->component = rb;
        s->serial = nextSerial_++;
        rb->world_ = this;
        rb->slot_ = s.get();
        liveBodies_.insert(rb);
        bodies_.push_back(std::move(s));
        attachmentsDirty_ = orderDirty_ = true;
    } else if (auto* col = dynamic_cast<Collider*>(c)) {
        if (col->slot_) return;
        auto s = std::make_unique<ColliderSlot>();
        s->component = col;
        s->serial = nextSerial_++;
        col->world_ = this;
        col->slot_ = s.get();
        colliders_.push_back(std::move(s));
        attachmentsDirty_ = true;
    } else if (auto* j = dynamic_cast<Joint*>(c)) {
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
    if (auto* rb = dynamic_cast<RigidBody*>(c)) {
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
    } else if (auto* col = dynamic_cast<Collider*>(c)) {
        ColliderSlot* s = col->slot_;
        if (!s) return;
        RemoveStatic(*s);
        if (s->body) s->body->shapeDirty = true;
        s->alive = false;
        s->component = nullptr;
        col->slot_ = nullptr;
        col->world_ = nullptr;
        deadSlots_ = true;
    } else if (auto* j = dynamic_cast<Joint*>(c)) {
        JointSlot* s = j->slot_;
        if (!s) return;
        RemoveJointConstraint(*s);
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

// ---- structure ----

void PhysicsWorld::Refresh() {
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
        Collider::ShapeKey key = comp.Key(Abs(comp.object().lossyScale()));
        bool shapeChanged = !c.hasKey || key != c.key;
        if (shapeChanged) {
            if (c.shape) retired.push_back(std::move(c.shape));
            c.shape = comp.MakeShape(Abs(comp.object().lossyScale()));
            btVector3 lo, hi;
            c.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            c.thickness = float(std::min({size.x(), size.y(), size.z()}));
            c.reach = float(size.length() * 0.5f);
            c.key = key;
            c.hasKey = true;
        }
        bool changed = shapeChanged || part != c.part || solid != c.solid;
        c.part = part;
        c.solid = solid;
        if (c.body) {
            if (changed) c.body->shapeDirty = true;
        } else if (changed || c.inWorld != c.solid) {
            UpdateStatic(c);
        }
    }
    for (auto& bp : bodies_) {
        BodySlot& b = *bp;
        if (!b.alive) continue;
        bool wanted = b.component->object().activeInHierarchy();
        if (b.shapeDirty) RebuildBody(b);
        else if (wanted && !b.inWorld) AddBodyToWorld(b);
        else if (!wanted && b.inWorld) RemoveBodyFromWorld(b);
    }
    for (auto& jp : joints_)
        if (jp->alive) RefreshJoint(*jp);
    if (orderDirty_) SortBodies();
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
    b.shapeDirty = true;
}

void PhysicsWorld::ApplyBodySettings(BodySlot& b) {
    RigidBody& rb = *b.component;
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
        c.childIndex = -1;
        if (!c.part) continue;
        c.relative = frameInv * ColliderWorldPose(*c.component);
        parts.push_back(&c);
    }
    Vec3 sum;
    float volume = 0;
    for (ColliderSlot* c : parts) {
        float v = std::max(c->component->Volume(Abs(c->component->object().lossyScale())), 1e-6f);
        sum += FromBt(c->relative.getOrigin()) * v;
        volume += v;
    }
    b.com = volume > 0 ? sum / volume : Vec3{};
    btTransform toCom = Offset(b.com).inverse();

    b.compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    b.children.clear();
    btCompoundShape massShape(false, int(parts.size()));
    for (ColliderSlot* c : parts) {
        btTransform local = toCom * c->relative;
        massShape.addChildShape(local, c->shape.get());
        if (!c->solid) continue;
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
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (!parts.empty()) massShape.calculateLocalInertia(rb.mass, inertia);
        // A flat or missing shape still turns: never a zero inertia.
        float least = 0.01f * rb.mass;
        for (int i = 0; i < 3; ++i) inertia[i] = std::max(float(inertia[i]), least);
        b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setMassProps(rb.mass, inertia);
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
    }
    b.body->updateInertiaTensor();
    b.body->setGravity(b.gravity && !b.effectiveKinematic() ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.body->setCenterOfMassTransform(FrameOf(obj) * Offset(b.com));
    b.seenVersion = obj.transformVersion();

    if (b.children.empty()) b.group = b.mask = 0;  // nothing solid: takes part in no contact
    else if (b.effectiveKinematic()) { b.group = kKinematicGroup; b.mask = kAllGroups; }
    else { b.group = kDynamicGroup; b.mask = kAllGroups; }
    b.shapeDirty = false;
    if (obj.activeInHierarchy()) AddBodyToWorld(b);

    if (rb.pendingVelocity_) { SetBodyVelocity(rb, *rb.pendingVelocity_); rb.pendingVelocity_.reset(); }
    if (rb.pendingAngular_) { SetBodyAngularVelocity(rb, *rb.pendingAngular_); rb.pendingAngular_.reset(); }
}

void PhysicsWorld::AddBodyToWorld(BodySlot& b) {
    if (b.inWorld) return;
    btTransform t = FrameOf(b.component->object()) * Offset(b.com);
    b.body->setCenterOfMassTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.seenVersion = b.component->object().transformVersion();
    world_->addRigidBody(b.body.get(), b.group, b.mask);
    // addRigidBody clears a kinematic body's flag to sleep: keep it awake.
    if (b.effectiveKinematic()) b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodySlot& b) {
    for (JointSlot* j : b.joints) RemoveJointConstraint(*j);
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
    wakeAll_ = true;  // what rested on it falls
}

void PhysicsWorld::ResolveAttachment(ColliderSlot& c) {
    RigidBody* rb = c.component->object().GetComponentInParent<RigidBody>();
    BodySlot* nb = rb ? rb->slot_ : nullptr;
    if (nb == c.body) return;
    if (c.body) c.body->shapeDirty = true;
    if (nb) {
        nb->shapeDirty = true;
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

// ---- joints ----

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

// ---- following the scene ----

void PhysicsWorld::TeleportBody(BodySlot& b) {
    btTransform t = FrameOf(b.component->object()) * Offset(b.com);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (!b.effectiveKinematic()) b.body->activate(true);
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
        b->seenVersion = o.transformVersion();
    }
    for (auto& cp : colliders_) {
        ColliderSlot& c = *cp;
        if (!c.alive) continue;
        const SceneObject& o = c.component->object();
        if (o.transformVersion() == c.seenVersion) continue;
        c.seenVersion = o.transformVersion();
        if (!c.body) {
            if (!c.inWorld) continue;
            c.object->setWorldTransform(ColliderWorldPose(*c.component));
            world_->updateSingleAabb(c.object.get());
            wakeAll_ = true;
        } else if (c.childIndex >= 0 && &o != c.body->component->objectPtr()) {
            // A collider on a child object of its body may be moved under it.
            btTransform rel = FrameOf(c.body->component->object()).inverse() * ColliderWorldPose(*c.component);
            if (!NearlySame(rel, c.relative)) {
                c.relative = rel;
                c.body->compound->updateChildTransform(c.childIndex, Offset(c.body->com).inverse() * rel, true);
                if (c.body->inWorld) world_->updateSingleAabb(c.body->body.get());
            }
        }
    }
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
        Vec3 p = rb.movePosition_.value_or(o.position());
        Quat q = rb.moveRotation_.value_or(o.rotation());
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
    Vec3 speed = FromBt(to.getOrigin() - from.getOrigin()) / engine_.time().fixedDeltaTime;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderSlot* self = b.children[i];
        const btTransform& local = b.compound->getChildTransform(int(i));
        btTransform a = from * local, z = to * local;
        // A move shorter than half the collider's own thickness cannot pass over anything that
        // the contacts at its new place would miss.
        float travel = float((z.getOrigin() - a.getOrigin()).length() +
                             a.getRotation().angleShortestPath(z.getRotation()) * self->reach);
        if (travel < 0.5f * self->thickness) continue;
        SweepHits cb;
        cb.self = b.body.get();
        cb.m_collisionFilterGroup = b.group;
        cb.m_collisionFilterMask = b.mask;
        world_->convexSweepTest(self->shape.get(), a, z, cb, 0);
        std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
        for (auto& h : cb.hits) {
            ColliderSlot* other = ColliderOf(h.object, h.child);
            if (!other || other == self || other->body == &b) continue;
            ContactRecord r;
            bool selfFirst = self->serial < other->serial;
            r.first = selfFirst ? self : other;
            r.second = selfFirst ? other : self;
            r.firstSerial = r.first->serial;
            r.secondSerial = r.second->serial;
            r.point = FromBt(h.point);
            // The hit normal points from what was hit towards the mover.
            r.normal = selfFirst ? FromBt(h.normal) : -FromBt(h.normal);
            r.relativeSpeed = speed.Length();
            sweepHits_.push_back(r);
        }
    }
}

// ---- contacts ----

ColliderSlot* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kStaticOwner) return static_cast<ColliderSlot*>(obj->getUserPointer());
    if (obj->getUserIndex() != kBodyOwner) return nullptr;
    auto* b = static_cast<BodySlot*>(obj->getUserPointer());
    if (childIndex >= 0 && size_t(childIndex) < b->children.size()) return b->children[childIndex];
    return b->children.size() == 1 ? b->children[0] : nullptr;
}

void PhysicsWorld::CollectContacts() {
    current_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() >= kTouchDistance) continue;
            ColliderSlot* a = ColliderOf(o0, pt.m_index0);
            ColliderSlot* b = ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b || !a->alive || !b->alive) continue;
            auto velocityOf = [](const ColliderSlot* c) {
                return c->body && c->body->body ? FromBt(c->body->body->getLinearVelocity()) : Vec3{};
            };
            ContactRecord r;
            bool aFirst = a->serial < b->serial;
            r.first = aFirst ? a : b;
            r.second = aFirst ? b : a;
            r.firstSerial = r.first->serial;
            r.secondSerial = r.second->serial;
            r.point = FromBt(pt.getPositionWorldOnB());
            Vec3 towardsA = FromBt(pt.m_normalWorldOnB);
            r.normal = aFirst ? towardsA : -towardsA;
            r.relativeSpeed = (velocityOf(a) - velocityOf(b)).Length();
            current_.push_back(r);
        }
    }
    current_.insert(current_.end(), sweepHits_.begin(), sweepHits_.end());
    sweepHits_.clear();
    std::stable_sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end(), [](auto& x, auto& y) { return x.SamePair(y); }),
                   current_.end());
}

void PhysicsWorld::WriteBack() {
    for (BodySlot* b : bodyOrder_) {
        if (!b->alive || !b->inWorld) continue;
        SceneObject& o = b->component->object();
        bool wrote = false;
        if (!b->effectiveKinematic()) {
            if (b->body->isActive()) {
                btTransform t = b->body->getWorldTransform() * Offset(b->com).inverse();
                o.SetPosition(FromBt(t.getOrigin()));
                o.SetRotation(FromBt(t.getRotation()));
                wrote = true;
            }
        } else if (b->moved) {
            o.SetPosition(b->targetPosition);
            o.SetRotation(b->targetRotation);
            wrote = true;
        }
        b->moved = false;
        if (o.transformVersion() != b->seenVersion) {
            // Not written, yet moved: its parent's object was, so it goes along.
            if (!wrote) TeleportBody(*b);
            b->seenVersion = o.transformVersion();
        }
    }
}

void PhysicsWorld::DispatchBegins() {
    std::vector<ContactRecord> began;
    std::set_difference(current_.begin(), current_.end(), touching_.begin(), touching_.end(), std::back_inserter(began));
    touching_.swap(current_);
    current_.clear();
    dispatching_ = true;
    for (const ContactRecord& r : began) {
        if (!r.first->alive || !r.second->alive) continue;
        Deliver(*r.first, *r.second, r, true);
        if (!r.first->alive || !r.second->alive) continue;
        Deliver(*r.second, *r.first, r, false);
    }
    dispatching_ = false;
}

void PhysicsWorld::Deliver(ColliderSlot& self, ColliderSlot& other, const ContactRecord& rec, bool selfIsFirst) {
    Collision col;
    col.other = other.component->objectPtr();
    col.otherCollider = other.component;
    col.otherBodyObject = other.body && other.body->component ? other.body->component->objectPtr() : nullptr;
    col.point = rec.point;
    col.normal = selfIsFirst ? rec.normal : -rec.normal;
    col.relativeSpeed = rec.relativeSpeed;
    SceneObject* receivers[2] = {nullptr, nullptr};
    if (self.body && self.body->component) receivers[0] = self.body->component->objectPtr();
    if (self.component->objectPtr() != receivers[0]) receivers[1] = self.component->objectPtr();
    for (SceneObject* r : receivers) {
        if (!r) continue;
        // By index: a callback may add components to the object.
        for (size_t i = 0; i < r->components().size(); ++i) {
            Component* c = r->components()[i].get();
            if (!c->isActiveAndEnabled()) continue;
            c->OnCollisionBegin(col);
            if (!self.alive || !other.alive) return;  // its scene went, or the colliders did
        }
    }
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
    Refresh();
    SyncFromScene();
    ApplyMoves();
    // One Bullet step of exactly the fixed length: no substeps, no interpolation.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    ProjectJoints();
    CollectContacts();
    WriteBack();
    DispatchBegins();
}

// ---- queries and settings ----

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (auto& bp : bodies_)
        if (bp->alive && bp->body && bp->gravity && !bp->effectiveKinematic()) {
            bp->body->setGravity(ToBt(g));
            bp->body->activate(true);
        }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    Refresh();
    SyncFromScene();
    Vec3 dir = direction.Normalized();
    if (dir.SqrLength() < 0.5f || !(maxDistance > 0)) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    NearestRayHit cb(from, to);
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
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return true;
}

size_t PhysicsWorld::bodyCount() const {
    return size_t(std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b->alive && b->inWorld; }));
}

size_t PhysicsWorld::staticColliderCount() const {
    return size_t(std::count_if(colliders_.begin(), colliders_.end(), [](auto& c) { return c->alive && c->inWorld; }));
}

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
    if (!b || !b->body || b->shapeDirty) { rb.pendingVelocity_ = v; return; }
    if (b->effectiveKinematic()) return;
    b->body->setLinearVelocity(ToBt(v));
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
