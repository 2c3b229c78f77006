#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/AxisFlags.h"

namespace platform {

template <class C>
class TypeBuilder;
class PhysicsWorld;
struct BodySlot;

// A body the physics world moves: dynamic (gravity, contacts, joints) or kinematic (moved by
// code, pushing dynamic bodies and reporting what it touches). Its colliders are the enabled
// colliders on its object and below it, up to the next body.
class RigidBody : public Component {
public:
    float mass = 1;                 // 0 makes the body immovable, like a kinematic one
    bool isKinematic = false;
    bool useGravity = true;
    AxisFlags freezePosition;       // world axes along which the body does not move
    AxisFlags freezeRotation;       // world axes about which it does not turn
    float drag = 0;                 // slows the motion by this fraction per second, roughly
    float angularDrag = 0.05f;

    static void Describe(TypeBuilder<RigidBody>& t);

    // Velocities in world units per second and radians per second. Setting them on a
    // kinematic body does nothing: its motion comes from its moves.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    // Immediate: the body changes kind and gravity before anything else touches it.
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool on);

    // The body reaches this place at the next physics step. A kinematic body sweeps its
    // colliders from where it was, so what lies on the way is touched even when the move
    // is longer than the thing hit is thick. A dynamic body is set there.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    // Where the physics world has the body's object (the object follows after each step).
    Vec3 position() const;
    Quat rotation() const;
    // A dynamic body at rest for a while sleeps until something touches or moves it.
    bool sleeping() const;
    void WakeUp();

    // Whether the world knows the body (it is in a loaded scene, on an active object).
    bool inWorld() const;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BodySlot* slot_ = nullptr;
    // Commands that wait for the world to take the body in, or for the next step.
    std::optional<Vec3> pendingVelocity_, pendingAngular_;
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
};

}  // namespace platform
