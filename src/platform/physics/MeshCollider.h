#pragma once
#include "platform/physics/Collider.h"
#include "platform/render/MeshShape.h"

namespace platform {

template <class C>
class TypeBuilder;

// The convex hull of one of the procedural meshes, described as a MeshRenderer describes it.
class MeshCollider : public Collider {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    int segments = 16;
    float radius = 0.15f;         // rounded box corners, torus tube
    int seed = 0;                 // rock deformation

    static void Describe(TypeBuilder<MeshCollider>& t);

    ShapeKey Key(Vec3 scale) const override;
    std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
};

}  // namespace platform
