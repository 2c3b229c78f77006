#pragma once
#include "platform/physics/Collider.h"

namespace platform {

template <class C>
class TypeBuilder;

// A ball; the largest of the object's scale axes scales the radius.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void Describe(TypeBuilder<SphereCollider>& t);

    ShapeKey Key(Vec3 scale) const override;
    std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
};

}  // namespace platform
