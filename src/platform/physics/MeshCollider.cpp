#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    DescribeCommon<MeshCollider>(t);
    t.Field("shape", &MeshCollider::mesh, &MeshDesc::shape);
    t.Field("size", &MeshCollider::mesh, &MeshDesc::size).Positive();
    t.Field("segments", &MeshCollider::mesh, &MeshDesc::segments).Range(3, 128);
    t.Field("radius", &MeshCollider::mesh, &MeshDesc::radius).Min(0);
    t.Field("seed", &MeshCollider::mesh, &MeshDesc::seed);
}

Collider::ShapeKey MeshCollider::Key(Vec3 s) const {
    return {4 + float(static_cast<int>(mesh.shape)) * 16, center.x, center.y, center.z, mesh.size.x, mesh.size.y,
            mesh.size.z, float(mesh.segments) + mesh.radius / 1024.f, s.x, s.y, s.z, float(mesh.seed)};
}

std::unique_ptr<btConvexShape> MeshCollider::MakeShape(Vec3 s) const {
    const MeshData& data = MeshBuilder::Cached(mesh);
    // The mesh repeats each corner for every face that meets there; the hull needs it once.
    std::set<std::tuple<float, float, float>> seen;
    auto hull = std::make_unique<btConvexHullShape>();
    for (size_t i = 0; i + 2 < data.vertices.size(); i += MeshData::kFloatsPerVertex) {
        float x = data.vertices[i] * s.x, y = data.vertices[i + 1] * s.y, z = data.vertices[i + 2] * s.z;
        if (!seen.insert({x, y, z}).second) continue;
        hull->addPoint(btVector3(x, y, z), false);
    }
    if (seen.empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    // Faces and edges of their own make flat hulls rest flat instead of rocking on contact points.
    hull->initializePolyhedralFeatures();
    // The margin lies outside a hull's points: keep it small so the hull is the mesh.
    hull->setMargin(0.01f);
    return hull;
}

float MeshCollider::Volume(Vec3 s) const {
    Vec3 v = Vec3::Scale(mesh.size, s);
    float box = std::fabs(v.x * v.y * v.z);
    switch (mesh.shape) {
        case MeshShape::Sphere: return box * 0.5236f;
        case MeshShape::Cylinder: case MeshShape::Capsule: return box * 0.7854f;
        case MeshShape::Cone: return box * 0.2618f;
        default: return box;
    }
}

}  // namespace platform
