#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "platform/math/Vec3.h"
#include "platform/mesh/MeshData.h"
#include "platform/mesh/MeshShape.h"

namespace platform {

// What a procedural mesh is made from; equal descriptions share one mesh.
struct MeshDesc {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    int segments = 16;
    float radius = 0.15f;  // rounded box corners, torus tube
    int seed = 0;          // rock deformation
    auto Key() const { return std::make_tuple(static_cast<int>(shape), size.x, size.y, size.z, segments, radius, seed); }
    bool operator<(const MeshDesc& o) const { return Key() < o.Key(); }
};

// Builds the low-poly primitives, centred on the origin, and keeps each one it built.
class MeshBuilder {
public:
    static MeshData Build(const MeshDesc& desc);
    // The shared mesh for a description; built on first use.
    static const MeshData& Cached(const MeshDesc& desc);
    static size_t cachedCount();
};

}  // namespace platform
