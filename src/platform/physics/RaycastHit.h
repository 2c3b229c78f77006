#pragma once
#include "platform/math/Vec3.h"

namespace platform {

class Collider;
class RigidBody;
class SceneObject;

// The nearest solid collider a ray meets.
struct RaycastHit {
    Collider* collider = nullptr;
    RigidBody* body = nullptr;        // null for a static collider
    SceneObject* object = nullptr;    // the collider's object
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

}  // namespace platform
