#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btTransform;

namespace platform {

class Engine;
class RigidBody;
class Collider;
class Joint;
struct BodySlot;
struct ColliderSlot;
struct JointSlot;
struct ContactRecord;

// One physics world for every loaded scene, stepped once per fixed step with exactly one
// Bullet step of the fixed length, so that a run repeats exactly.
//
// Each fixed step:
// 1. Bring bodies and colliders up to date with the scene: new and removed ones, colliders
//    switched on or off or made triggers, objects moved by code (their bodies are set there).
// 2. Apply the bodies' moves. A kinematic body's move sweeps each of its colliders from where
//    the physics last had it to the new place and keeps every hit on the way, so that a move
//    longer than a rock is thick still touches it (a move shorter than half the collider's own
//    thickness needs no sweep). A dynamic body's move sets it there.
// 3. Step Bullet, then hold joints that a fast limb carried past their limits.
// 4. Read the pairs of colliders touching now: Bullet's contact points (kinematic bodies meet
//    static colliders and each other too: Bullet leaves those pairs out, these groups keep
//    them in) and the sweeps' hits.
// 5. Move the objects of dynamic bodies (parents before children).
// 6. For each pair that was not touching after the last step, sorted by the colliders'
//    creation order, call OnCollisionBegin on the enabled components of each side's body
//    object and, if it is another, of the collider's own object. A callback may destroy
//    objects or unload scenes; the pairs and sides gone with them get no further calls.
// Triggers take part in no contact.
class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;
    void ComponentAdded(Component* c) override;
    void ComponentRemoved(Component* c) override;

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g);

    // The nearest solid collider along a ray; the scene's latest moves are taken in first.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit);

    // Bodies and static colliders in the Bullet world now.
    size_t bodyCount() const;
    size_t staticColliderCount() const;
    uint64_t stepCount() const { return steps_; }

    // Pairs whose contact began are reported when their distance falls below this.
    static constexpr float kTouchDistance = 0.01f;

    // Used by the components.
    void BodySettingsChanged(RigidBody& rb);
    void ColliderSettingsChanged(Collider& c);
    Vec3 BodyVelocity(const RigidBody& rb) const;
    void SetBodyVelocity(RigidBody& rb, Vec3 v);
    Vec3 BodyAngularVelocity(const RigidBody& rb) const;
    void SetBodyAngularVelocity(RigidBody& rb, Vec3 w);
    bool BodyPose(const RigidBody& rb, Vec3& position, Quat& rotation) const;
    bool BodySleeping(const RigidBody& rb) const;
    void WakeBody(RigidBody& rb);
    bool JointActive(const Joint& j) const;

private:
    // Structure: attachments, shapes, membership, joints; frees what was removed.
    void Refresh();
    void CreateBody(BodySlot& b);
    void RebuildBody(BodySlot& b);
    void AddBodyToWorld(BodySlot& b);
    void RemoveBodyFromWorld(BodySlot& b);
    void ApplyBodySettings(BodySlot& b);
    void UpdateStatic(ColliderSlot& c);
    void RemoveStatic(ColliderSlot& c);
    void ResolveAttachment(ColliderSlot& c);
    void RefreshJoint(JointSlot& j);
    void RemoveJointConstraint(JointSlot& j);
    bool CaptureJointFrames(JointSlot& j);
    void DetachJointsOf(BodySlot& b);
    void SortBodies();
    // Code moves: bodies and static colliders follow their objects.
    void SyncFromScene();
    void TeleportBody(BodySlot& b);
    void ApplyMoves();
    void Sweep(BodySlot& b, const btTransform& from, const btTransform& to);
    void ProjectJoints();
    void CollectContacts();
    void WriteBack();
    void DispatchBegins();
    void Deliver(ColliderSlot& self, ColliderSlot& other, const ContactRecord& rec, bool selfIsFirst);

    BodySlot* SlotOf(const RigidBody* rb) const;
    ColliderSlot* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    std::string Where(const Component& c) const;

    Engine& engine_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    // In creation order; removed slots are marked dead and freed at the next refresh.
    std::vector<std::unique_ptr<BodySlot>> bodies_;
    std::vector<std::unique_ptr<ColliderSlot>> colliders_;
    std::vector<std::unique_ptr<JointSlot>> joints_;
    std::vector<BodySlot*> bodyOrder_;  // parents before children, for writing poses back
    std::vector<JointSlot*> jointOrder_;
    std::unordered_set<const RigidBody*> liveBodies_;
    bool attachmentsDirty_ = true;
    bool orderDirty_ = true;
    bool deadSlots_ = false;
    bool wakeAll_ = false;
    bool dispatching_ = false;  // callbacks are running: slots they may still name are kept
    uint64_t nextSerial_ = 1;
    uint64_t steps_ = 0;

    // Pairs of colliders touching after the last step (sorted by their serials), this step's
    // pairs, and the pairs this step's sweeps met.
    std::vector<ContactRecord> touching_;
    std::vector<ContactRecord> current_;
    std::vector<ContactRecord> sweepHits_;
};

}  // namespace platform
