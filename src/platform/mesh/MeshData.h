#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace platform {

// Triangles ready for the GPU: per vertex position, face normal and texture coordinates
// (8 floats), three vertices per triangle, no sharing, so every face is flat. Seen from
// outside, (b - a) x (c - a) points along the face's normal.
struct MeshData {
    static constexpr int kFloatsPerVertex = 8;
    std::vector<float> vertices;
    Vec3 boundsMin, boundsMax;
    size_t vertexCount() const { return vertices.size() / kFloatsPerVertex; }
};

}  // namespace platform
