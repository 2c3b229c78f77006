// PhysicsWorld: contacts, collected after each step and handed to the components.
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

// Turns the touching points Bullet holds into one record per collider pair, writes body poses back
// to the scene objects, and tells components about pairs that have just begun to touch.
// CollectContacts fills current_, sorted and without duplicates; DispatchBegins compares it with
// touching_, the pairs of the previous round, and sends each new pair through Deliver once per
// side. Collect before every dispatch: dispatching empties current_, so a second dispatch in a row
// would forget all touching pairs and report them as new next time.
ContactRecord ContactRecord::Between(ColliderSlot* a, ColliderSlot* b, Vec3 point, Vec3 normalTowardsA, float relativeSpeed) {
    ContactRecord r;
    const bool aFirst = a->serial < b->serial;
    r.first = aFirst ? a : b;
    r.second = aFirst ? b : a;
    r.firstSerial = r.first->serial;
    r.secondSerial = r.second->serial;
    r.point = point;
    // The lower serial goes first, so both argument orders give the same pair. The normal is
    // flipped along with it and always points towards first: with serials 7 and 3, b becomes first
    // and the normal is negated.
    r.normal = aFirst ? normalTowardsA : -normalTowardsA;
    r.relativeSpeed = relativeSpeed;
    return r;
}

using namespace physics_internal;

ColliderSlot* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kStaticOwner) return static_cast<ColliderSlot*>(obj->getUserPointer());
    if (obj->getUserIndex() != kBodyOwner) return nullptr;
    auto* b = static_cast<BodySlot*>(obj->getUserPointer());
    // An index that fits no child, such as -1, still resolves when the body has a single collider.
    // With several the answer would be ambiguous, so it is null and CollectContacts skips the
    // point.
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
            // Bullet keeps points for shapes that are near but still apart; a positive distance is
            // a gap.
            if (pt.getDistance() >= kTouchDistance) continue;
            ColliderSlot* a = ColliderOf(o0, pt.m_index0);
            ColliderSlot* b = ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b || !a->alive || !b->alive) continue;
            auto velocityOf = [](const ColliderSlot* c) {
                return c->body && c->body->body ? FromBt(c->body->body->getLinearVelocity()) : Vec3{};
            };
            // Speed is the length of the whole velocity difference, sliding included: (3, 0, 0)
            // against (0, 4, 0) gives 5. Spin is not counted, and a collider without a body counts
            // as still.
            ContactRecord r = ContactRecord::Between(a, b, FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB),
                                                     (velocityOf(a) - velocityOf(b)).Length());
            current_.push_back(r);
        }
    }
    current_.insert(current_.end(), sweepHits_.begin(), sweepHits_.end());
    sweepHits_.clear();
    // Sorting brings records of a pair together for unique and is also what set_difference in
    // DispatchBegins relies on.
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
                // Bullet's transform sits at the centre of mass, so the offset is undone:
                // unrotated, with com (0, 1, 0) and Bullet at (0, 5, 0), the object goes to (0, 4,
                // 0).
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
            // Remembered after the write, so that the body's own write is not taken for an outside
            // move next time.
            b->seenVersion = o.transformVersion();
        }
    }
}

void PhysicsWorld::DispatchBegins() {
    std::vector<ContactRecord> began;
    std::set_difference(current_.begin(), current_.end(), touching_.begin(), touching_.end(), std::back_inserter(began));
    // Swapped before any callback runs; the loop reads only the local list.
    touching_.swap(current_);
    current_.clear();
    dispatching_ = true;
    for (const ContactRecord& r : began) {
        if (!r.first->alive || !r.second->alive) continue;
        Deliver(*r.first, *r.second, r, true);
        // The first delivery may have destroyed either collider. Slots must stay allocated until
        // the loop ends, as alive is read after callbacks.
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
    // Each side gets the normal pointing towards itself.
    col.normal = selfIsFirst ? rec.normal : -rec.normal;
    col.relativeSpeed = rec.relativeSpeed;
    SceneObject* receivers[2] = {nullptr, nullptr};
    if (self.body && self.body->component) receivers[0] = self.body->component->objectPtr();
    // The body's object hears first, then the collider's own object if it is a different one, so
    // nobody is called twice.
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

}  // namespace platform
