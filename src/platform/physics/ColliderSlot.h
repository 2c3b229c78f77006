#pragma once
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include <cstdint>
#include <memory>

#include "platform/physics/Collider.h"

namespace platform {

struct BodySlot;

// What the physics world keeps for one collider.
struct ColliderSlot {
    Collider* component = nullptr;   // null once the component is gone
    uint64_t serial = 0;
    bool alive = true;

    BodySlot* body = nullptr;        // the body it moves with; null when static
    std::unique_ptr<btConvexShape> shape;
    Collider::ShapeKey key{};
    bool hasKey = false;
    float thickness = 0;             // the shape's thinnest extent, and how far it reaches from its centre
    float reach = 0;
    bool part = false;               // enabled on an active object: counts for its body's mass
    bool solid = false;              // part and not a trigger: takes part in contacts

    // A static collider's own collision object.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    uint64_t seenVersion = 0;

    // For a collider on another object than its body's: its place in the body's frame.
    btTransform relative = btTransform::getIdentity();
    int childIndex = -1;
};

}  // namespace platform
