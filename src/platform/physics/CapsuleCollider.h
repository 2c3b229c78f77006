#pragma once
#include "platform/physics/Collider.h"

namespace platform {

template <class C>
class TypeBuilder;

// A capsule along one of the object's axes; `height` is end to end, the round caps included.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;            // 0 along x, 1 along y, 2 along z

    static void Describe(TypeBuilder<CapsuleCollider>& t);

    ShapeKey Key(Vec3 scale) const override;
    std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
    // The scaled radius and end-to-end height.
    void ScaledSize(Vec3 scale, float& r, float& h) const;
};

}  // namespace platform
