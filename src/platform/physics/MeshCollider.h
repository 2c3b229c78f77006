#pragma once
#include "platform/physics/Collider.h"
#include "platform/mesh/MeshBuilder.h"

namespace platform {

template <class C>
class TypeBuilder;

// The convex hull of one of the procedural meshes, described as a MeshRenderer describes it
// (scene data: shape, size, segments, radius, seed).
class MeshCollider : public Collider {
public:
    MeshDesc mesh;

    static void Describe(TypeBuilder<MeshCollider>& t);

    ShapeKey Key(Vec3 scale) const override;
    std::unique_ptr<btConvexShape> MakeShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;
};

}  // namespace platform
