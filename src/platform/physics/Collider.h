#pragma once
#include <array>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

class btConvexShape;

namespace platform {

class PhysicsWorld;
class RigidBody;
struct ColliderSlot;

// A solid shape on an object. Its body is the nearest RigidBody on its object or above it;
// without one it is static and follows its object when code moves it. A trigger takes part in
// no contact. The object's scale scales the shape.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;                  // the shape's centre in the object's own coordinates

    // Immediate: a trigger made solid can be touched in the same step.
    void SetTrigger(bool trigger);
    // The body this collider moves with; null for a static collider.
    RigidBody* attachedBody() const;

    // What the shape is at a given object scale: equal keys give equal shapes.
    using ShapeKey = std::array<float, 12>;
    virtual ShapeKey Key(Vec3 scale) const = 0;
    virtual std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const = 0;
    // Volume of the scaled shape, for a body's centre of mass.
    virtual float Volume(Vec3 scale) const = 0;

protected:
    // Shared by every collider type's scene-data description.
    template <class C, class B>
    static void DescribeCommon(B& t) {
        t.Field("isTrigger", static_cast<bool C::*>(&C::isTrigger));
        t.Field("center", static_cast<Vec3 C::*>(&C::center));
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    ColliderSlot* slot_ = nullptr;
};

}  // namespace platform
