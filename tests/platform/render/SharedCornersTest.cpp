#include <gtest/gtest.h>

#include <cstring>

#include "platform/mesh/MeshBuilder.h"
#include "platform/render/RenderInternals.h"

using namespace platform;
using platform::render_internal::IndexVertices;

// Triangles drawn through shared vertices must give the driver the same corners as the mesh:
// every corner's position and texture coordinates, and the whole vertex (its normal, which
// lights the face) at the corner that lights it.
TEST(SharedCorners, EveryTriangleKeepsItsCornersAndTheLitCornerKeepsItsNormal) {
    constexpr size_t kStride = MeshData::kFloatsPerVertex;
    for (MeshShape shape : {MeshShape::Box, MeshShape::RoundedBox, MeshShape::Sphere, MeshShape::Cylinder,
                            MeshShape::Capsule, MeshShape::Cone, MeshShape::Plane, MeshShape::Torus, MeshShape::Rock, MeshShape::Disc}) {
        MeshDesc d;
        d.shape = shape;
        d.seed = 3;
        const MeshData& m = MeshBuilder::Cached(d);
        const size_t corners = m.vertexCount() - m.vertexCount() % 3;
        for (int lit : {2, 1}) {
            SCOPED_TRACE(std::string(MeshShapeName(shape)) + " lit corner " + std::to_string(lit));
            auto im = IndexVertices(m, lit);
            ASSERT_EQ(im.indices.size(), corners);
            EXPECT_LT(im.unique.size(), corners) << "some corners are shared";
            for (size_t i = 0; i < corners; ++i) {
                ASSERT_LT(im.indices[i], im.unique.size());
                const float* want = m.vertices.data() + i * kStride;
                const float* got = m.vertices.data() + static_cast<size_t>(im.unique[im.indices[i]]) * kStride;
                EXPECT_EQ(std::memcmp(want, got, 3 * sizeof(float)), 0) << "position of corner " << i;
                EXPECT_EQ(std::memcmp(want + 6, got + 6, 2 * sizeof(float)), 0) << "texture place of corner " << i;
                if (static_cast<int>(i % 3) == lit) {
                    EXPECT_EQ(std::memcmp(want, got, kStride * sizeof(float)), 0) << "lit corner " << i;
                }
            }
        }
    }
}
