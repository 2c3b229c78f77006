#pragma once
#include "platform/math/Vec3.h"

namespace platform {

class SceneObject;
class Component;

// What a collision-begin call tells: the other side.
struct Collision {
    SceneObject* other = nullptr;          // the other collider's object (name, tag)
    Component* otherCollider = nullptr;
    SceneObject* otherBodyObject = nullptr;  // the other side's body's object, if it has one
    Vec3 point;
    Vec3 normal;
    float relativeSpeed = 0;
};

}  // namespace platform
