#pragma once
#include "platform/physics/Collider.h"

namespace platform {

template <class C>
class TypeBuilder;

// A box of `size` (full edge lengths) around `center`.
class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};

    static void Describe(TypeBuilder<BoxCollider>& t);

    ShapeKey Key(Vec3 scale) const override;
    std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
};

}  // namespace platform
