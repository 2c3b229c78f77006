#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace platform {

template <class C>
class TypeBuilder;
class PhysicsWorld;
class RigidBody;
struct JointSlot;

enum class JointKind { ConeTwist = 0, Hinge = 1 };

// Holds a limb's body to its parent limb's body at an anchor. The limits are measured from the
// pose the two bodies have when the joint is made (the scene data's pose).
class Joint : public Component {
public:
    RigidBody* connectedBody = nullptr;  // the parent limb; null holds the limb to the world
    JointKind kind = JointKind::ConeTwist;
    Vec3 anchor;                         // in the limb object's own coordinates
    Vec3 axis{1, 0, 0};                  // twist axis (cone-twist) or hinge axis, the limb's own coordinates
    float swingLimit = 45;               // degrees the twist axis may lean away from its rest direction
    float twistLimit = 20;               // degrees the limb may turn about the twist axis, either way
    float lowLimit = -90;                // hinge range in degrees
    float highLimit = 0;

    static void Describe(TypeBuilder<Joint>& t);

    // Whether the world has made the joint (both bodies are in the world).
    bool active() const;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    JointSlot* slot_ = nullptr;
};

}  // namespace platform
