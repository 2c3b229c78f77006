#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/mesh/MeshBuilder.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"

using namespace platform;

// Every primitive is closed flat faces whose normals point out of the solid, inside the
// box its size gives. An inward normal shows as a dark face; a wrong extent breaks shadows.
TEST(ProceduralMeshes, EveryShapeHasOutwardUnitNormalsAndFitsItsSize) {
    struct Case {
        MeshShape shape;
        Vec3 size;
        bool fillsSize;     // touches its size on every axis
    } cases[] = {
        {MeshShape::Box, {1, 2, 3}, true},          {MeshShape::RoundedBox, {2, 1, 1}, true},
        {MeshShape::Sphere, {1, 1, 1}, true},       {MeshShape::Cylinder, {0.5f, 2, 0.5f}, true},
        {MeshShape::Capsule, {0.6f, 2, 0.6f}, true}, {MeshShape::Cone, {1, 1.5f, 1}, true},
        {MeshShape::Plane, {4, 1, 2}, false},        {MeshShape::Torus, {2, 1, 2}, false},
        {MeshShape::Rock, {1, 1, 1}, false},        {MeshShape::Disc, {2, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MeshShapeName(c.shape));
        MeshDesc d;
        d.shape = c.shape;
        d.size = c.size;
        d.seed = 3;
        MeshData m = MeshBuilder::Build(d);
        ASSERT_GT(m.vertexCount(), 0u);
        ASSERT_EQ(m.vertexCount() % 3, 0u);
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(m.boundsMax[a], c.size[a] * 0.5f * 1.2f + 1e-4f);
            EXPECT_GE(m.boundsMin[a], -c.size[a] * 0.5f * 1.2f - 1e-4f);
            if (c.fillsSize) {
                EXPECT_NEAR(m.boundsMax[a] - m.boundsMin[a], c.size[a], c.size[a] * 0.02f);
            }
        }
        int inward = 0;
        const float* v = m.vertices.data();
        for (size_t t = 0; t < m.vertexCount(); t += 3) {
            const float* a = v + t * 8;
            Vec3 n{a[3], a[4], a[5]};
            EXPECT_NEAR(n.Length(), 1.f, 1e-3f);
            Vec3 centre{(a[0] + a[8] + a[16]) / 3, (a[1] + a[9] + a[17]) / 3, (a[2] + a[10] + a[18]) / 3};
            // Each face's normal is perpendicular to its edges.
            Vec3 e1{a[8] - a[0], a[9] - a[1], a[10] - a[2]};
            Vec3 e2{a[16] - a[0], a[17] - a[1], a[18] - a[2]};
            EXPECT_NEAR(Vec3::Dot(n, e1), 0.f, 1e-3f);
            // Wound round the outward normal: the renderer culls faces wound the other way.
            EXPECT_GT(Vec3::Dot(Vec3::Cross(e1, e2), n), 0.f);
            if (c.shape != MeshShape::Torus && c.shape != MeshShape::Plane && Vec3::Dot(n, centre) < -1e-4f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(ProceduralMeshes, EqualDescriptionsShareOneMeshAndRocksFollowTheirSeed) {
    MeshDesc a;
    a.shape = MeshShape::Rock;
    a.seed = 1;
    MeshDesc b = a;
    EXPECT_EQ(&MeshBuilder::Cached(a), &MeshBuilder::Cached(b));
    b.seed = 2;
    EXPECT_NE(&MeshBuilder::Cached(a), &MeshBuilder::Cached(b));
    EXPECT_NE(MeshBuilder::Cached(a).vertices, MeshBuilder::Cached(b).vertices);
    EXPECT_EQ(MeshBuilder::Build(a).vertices, MeshBuilder::Cached(a).vertices);
}

TEST(VectorDrawings, ShapesAreFilledWithSoftEdgesAndStoredBottomRowFirst) {
    VectorDrawing d;
    std::string err;
    // A red disc in the upper half, a blue bar along the bottom, a green line across.
    nlohmann::json j = nlohmann::json::parse(R"({"size": [100, 100], "pixels": 100, "shapes": [
        {"type": "circle", "center": [50, 25], "radius": 20.25, "fill": "#ff0000"},
        {"type": "rect", "min": [0, 90], "max": [100, 100], "fill": "#0000ff"},
        {"type": "group", "translate": [50, 60], "rotate": 90, "shapes": [
            {"type": "line", "points": [[-10, 0], [10, 0]], "width": 4, "stroke": "#00ff00"} ]} ]})");
    ASSERT_TRUE(d.Read(j, "test.json", err)) << err;
    CpuTexture t;
    d.Rasterise(t);
    ASSERT_EQ(t.width, 100);
    ASSERT_EQ(t.height, 100);
    auto px = [&](int x, int yFromTop) {
        const uint8_t* p = &t.rgba[(static_cast<size_t>(99 - yFromTop) * 100 + static_cast<size_t>(x)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(50, 25), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(50, 95)[2], 255);
    EXPECT_EQ(px(50, 95)[3], 255);
    EXPECT_EQ(px(5, 5)[3], 0);
    // The rotated line runs down, not across.
    EXPECT_EQ(px(50, 65)[1], 255);
    EXPECT_EQ(px(58, 60)[3], 0);
    // Antialiasing: the disc's rim is partly covered.
    int rim = px(70, 25)[3];
    EXPECT_GT(rim, 20);
    EXPECT_LT(rim, 235);
}

// Blocks settled at once and rows shared among threads must give the very bytes that weighing
// every shape at every pixel gives: for each shape type (with strokes, gradients, see-through
// shapes over each other and a turned, scaled group) and for every picture the game ships.
TEST(VectorDrawings, QuickRasterisingMatchesWeighingEveryPixel) {
    std::vector<std::pair<std::string, nlohmann::json>> drawings;
    drawings.emplace_back("fixture", nlohmann::json::parse(R"({"size": [120, 80], "pixels": 300, "background": "#20304080", "shapes": [
        {"type": "circle", "center": [30, 30], "radius": 22, "fill": {"radial": [30, 30], "radius": 22, "colors": ["#ffffff", "#ff0000"]},
         "stroke": "#000000", "strokeWidth": 3},
        {"type": "ellipse", "center": [70, 40], "radii": [30, 12], "rotation": 20, "fill": "#00ff0099"},
        {"type": "rect", "min": [50, 5], "max": [115, 35], "radius": 6, "rotation": -8,
         "fill": {"linear": [[50, 5], [115, 35]], "colors": ["#0000ff", "#ffff00"]}, "opacity": 0.7},
        {"type": "polygon", "points": [[5, 75], [40, 50], [60, 78]], "smooth": 2, "fill": "#aa44cc", "stroke": "#ffffff", "strokeWidth": 1.5},
        {"type": "star", "center": [95, 60], "outer": 16, "inner": 7, "count": 6, "fill": "#ffcc00"},
        {"type": "line", "points": [[2, 2], [60, 70], [118, 10]], "width": 2.5, "stroke": "#ff00ff", "smooth": 1},
        {"type": "group", "translate": [60, 40], "rotate": 33, "scale": 0.6, "shapes": [
            {"type": "rect", "min": [-20, -10], "max": [20, 10], "fill": "#00000000", "stroke": "#123456", "strokeWidth": 4},
            {"type": "line", "points": [[-30, 0], [30, 0], [0, 25]], "closed": true, "width": 1, "stroke": "#00ffff"} ]} ]})"));
    const std::filesystem::path pictures = std::filesystem::path(BADGETRAIL_ASSETS) / "pictures";
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
        std::ifstream in(entry.path());
        drawings.emplace_back(entry.path().filename().string(), nlohmann::json::parse(in, nullptr, true, true));
    }
    ASSERT_GT(drawings.size(), 1u);
    for (const auto& [name, j] : drawings) {
        SCOPED_TRACE(name);
        VectorDrawing d;
        std::string err;
        ASSERT_TRUE(d.Read(j, name, err)) << err;
        CpuTexture quick, every;
        d.Rasterise(quick);
        d.RasteriseEveryPixel(every);
        ASSERT_EQ(quick.width, every.width);
        ASSERT_EQ(quick.height, every.height);
        size_t differing = 0;
        for (size_t i = 0; i < every.rgba.size(); ++i) differing += quick.rgba[i] != every.rgba[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST(TextureRecipes, EveryKindTilesWithoutASeam) {
    const TextureRecipe::Kind kinds[] = {TextureRecipe::Kind::Noise, TextureRecipe::Kind::Wood, TextureRecipe::Kind::Water,
                                         TextureRecipe::Kind::Speckle, TextureRecipe::Kind::Clouds};
    for (auto k : kinds) {
        TextureRecipe r;
        r.kind = k;
        r.size = 64;
        r.colors = {Color(0, 0, 0), Color(1, 1, 1)};
        r.Generate();
        const auto& t = r.texture();
        ASSERT_EQ(t.rgba.size(), 64u * 64u * 4u);
        // The last column must run into the first as smoothly as neighbouring columns do.
        double across = 0, inside = 0;
        for (int y = 0; y < 64; ++y) {
            auto at = [&](int x) { return static_cast<int>(t.rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4 + (k == TextureRecipe::Kind::Clouds ? 3 : 0)]); };
            across += std::abs(at(63) - at(0));
            inside += std::abs(at(31) - at(32));
        }
        SCOPED_TRACE(static_cast<int>(k));
        EXPECT_LT(across, inside * 3 + 64 * 12);
    }
}
