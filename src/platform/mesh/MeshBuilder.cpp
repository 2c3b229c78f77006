/*
 * Turns a shape description into flat-shaded triangles and keeps finished meshes for reuse. Build
 * limits the segments and size, then hands an Emitter to one shape function, which only works out
 * corner positions. The Emitter derives the normal, winding and texture coordinates of each
 * triangle and appends them to the mesh, and Build measures the bounds last. A shape for which the
 * origin is no good inner point must replace the Emitter's inside function before it emits its
 * first face. Cached puts a map keyed by the description in front of Build.
 */
#include "platform/mesh/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

// Indexed by the enum's value in both directions, so the order here must match MeshShape exactly.
const std::array<const char*, 10> kShapeNames = {"box",  "roundedBox", "sphere", "cylinder", "capsule",
                                                 "cone", "plane",      "torus",  "rock",     "disc"};

// Writes flat triangles; each face's normal points away from a point inside the solid.
class Emitter {
public:
    explicit Emitter(MeshData& m) : m_(m) {}
    // Gives the point a face must look away from, given the face's centre. The origin suits shapes
    // that surround it without a hole.
    std::function<Vec3(Vec3)> inside = [](Vec3) { return Vec3{}; };

    // Callers may pass corners in either winding: the normal is checked against the inside point,
    // and a face that looks inward has its normal negated and two corners swapped together, so the
    // two stay in agreement.
    void Tri(Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = Vec3::Cross(b - a, c - a);
        // The cross product's length is twice the area, so this drops triangles smaller than about
        // 5e-8, before a normal is taken from noise.
        if (n.SqrLength() < 1e-14f) return;  // poles and seams leave slivers
        n = n.Normalized();
        Vec3 centre = (a + b + c) / 3.f;
        if (Vec3::Dot(n, centre - inside(centre)) < 0) {
            // Wind every face the same way round its outward normal, so back faces can be culled.
            n = -n;
            std::swap(b, c);
        }
        for (Vec3 p : {a, b, c}) Push(p, n);
    }
    // Corners must run round the edge, since the split is along a-c. Each half gets its own
    // normal, and a quad with one collapsed side still leaves one good triangle.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }

private:
    void Push(Vec3 p, Vec3 n) {
        // Box projection on the face's main axis: textures keep one scale on every face.
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        float u, v;
        // Ties go to Y, then X. Texture coordinates are plain positions, so a face 2 units wide
        // spans 2 units of texture.
        if (ay >= ax && ay >= az) { u = p.x; v = p.z; }
        else if (ax >= az) { u = p.z; v = p.y; }
        else { u = p.x; v = p.y; }
        float f[8] = {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
        m_.vertices.insert(m_.vertices.end(), f, f + 8);
    }
    MeshData& m_;
};

void BuildBox(Emitter& e, Vec3 s) {
    Vec3 h = s * 0.5f;
    // Picks a corner by 0 or 1 per axis: P(1, 0, 1) is right, bottom, front.
    auto P = [&](int x, int y, int z) { return Vec3{x ? h.x : -h.x, y ? h.y : -h.y, z ? h.z : -h.z}; };
    e.Quad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    e.Quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1));
    e.Quad(P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1));
    e.Quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1));
    e.Quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1));
    e.Quad(P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1));
}

// A box whose edges are bevelled in a few flat steps: each face is a grid whose outer bands
// are bent round a sphere of the corner radius.
void BuildRoundedBox(Emitter& e, Vec3 s, float radius, int segments) {
    Vec3 h = s * 0.5f;
    // A radius above half the shortest side would make the inner box negative and its clamp ranges
    // reversed.
    float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    if (r <= 1e-5f) { BuildBox(e, s); return; }
    // Steps per bevel: 16 segments give 2, and 32 or more give 4.
    int k = std::clamp(segments / 8, 1, 4);
    // Grid lines across one side, dense in the two corner bands with one wide gap between. For
    // half 0.5, r 0.15 and k 2 they are -0.5, -0.425, -0.35, 0.35, 0.425, 0.5.
    auto coords = [&](float half) {
        std::vector<float> c;
        for (int i = 0; i <= k; ++i) c.push_back(-half + r * static_cast<float>(i) / static_cast<float>(k));
        for (int i = 0; i <= k; ++i) c.push_back(half - r + r * static_cast<float>(i) / static_cast<float>(k));
        // When r equals half, both bands meet at 0; the repeated line would make a strip of no
        // width.
        c.erase(std::unique(c.begin(), c.end(), [](float a, float b) { return std::fabs(a - b) < 1e-6f; }), c.end());
        return c;
    };
    Vec3 inner{h.x - r, h.y - r, h.z - r};
    // Finds the nearest point of the inner box and steps out from it by r. Flat parts stay put,
    // while with size 1 and r 0.15 the corner (0.5, 0.5, 0.5) moves in to about 0.437 on each
    // axis. Neighbouring faces bend their shared edge alike, so they still meet.
    auto bend = [&](Vec3 p) {
        Vec3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y), std::clamp(p.z, -inner.z, inner.z)};
        Vec3 d = p - c;
        return d.SqrLength() < 1e-12f ? p : c + d.Normalized() * r;
    };
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order: for axis 1 they are 2 and 0.
        int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        auto cu = coords(h[ua]), cv = coords(h[va]);
        for (int side = -1; side <= 1; side += 2) {
            for (size_t i = 0; i + 1 < cu.size(); ++i)
                for (size_t j = 0; j + 1 < cv.size(); ++j) {
                    auto P = [&](size_t a, size_t b) {
                        Vec3 p;
                        p[axis] = h[axis] * static_cast<float>(side);
                        p[ua] = cu[a];
                        p[va] = cv[b];
                        return bend(p);
                    };
                    e.Quad(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
                }
        }
    }
}

// Rings run from the +Y pole to the -Y pole, half as many as the segments. At a pole one side of
// each quad shrinks to a point, and Tri drops the empty half.
void BuildSphere(Emitter& e, Vec3 s, int segments) {
    int rings = std::max(2, segments / 2);
    auto P = [&](int i, int j) {
        float th = kPi * static_cast<float>(i) / static_cast<float>(rings);
        float ph = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        return Vec3{std::sin(th) * std::cos(ph) * s.x * 0.5f, std::cos(th) * s.y * 0.5f, std::sin(th) * std::sin(ph) * s.z * 0.5f};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) e.Quad(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
}

// Point j on an ellipse of diameters s.x and s.z at height y. j may equal segments, which closes
// the loop at the starting angle.
Vec3 Ring(Vec3 s, int j, int segments, float y) {
    float ph = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    return {std::cos(ph) * s.x * 0.5f, y, std::sin(ph) * s.z * 0.5f};
}

// Each step round the ring adds one side quad and a slice of both caps.
void BuildCylinder(Emitter& e, Vec3 s, int segments) {
    float y0 = -s.y * 0.5f, y1 = s.y * 0.5f;
    for (int j = 0; j < segments; ++j) {
        Vec3 a0 = Ring(s, j, segments, y0), b0 = Ring(s, j + 1, segments, y0);
        Vec3 a1 = Ring(s, j, segments, y1), b1 = Ring(s, j + 1, segments, y1);
        e.Quad(a0, b0, b1, a1);
        e.Tri({0, y1, 0}, a1, b1);
        e.Tri({0, y0, 0}, a0, b0);
    }
}

void BuildCone(Emitter& e, Vec3 s, int segments) {
    float y0 = -s.y * 0.5f;
    Vec3 apex{0, s.y * 0.5f, 0};
    for (int j = 0; j < segments; ++j) {
        Vec3 a = Ring(s, j, segments, y0), b = Ring(s, j + 1, segments, y0);
        e.Tri(apex, a, b);
        e.Tri({0, y0, 0}, a, b);
    }
}

void BuildCapsule(Emitter& e, Vec3 s, int segments) {
    float r = s.x * 0.5f;
    float zScale = s.x > 1e-6f ? s.z / s.x : 1.f;
    // Half the straight part, the caps included in s.y: size (1, 2, 1) gives r 0.5 and half 0.5,
    // so the top is at 1. If s.y is less than s.x this is 0 and the height becomes s.x.
    float half = std::max(0.f, s.y * 0.5f - r);
    int cap = std::max(2, segments / 4);
    struct RingSpec { float y, rs; };
    std::vector<RingSpec> rings;
    for (int k = 0; k <= cap; ++k) {
        float th = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(cap);
        rings.push_back({half + r * std::cos(th), std::sin(th)});
    }
    // Starts again at the equator, so the two middle rings have equal width and the strip between
    // them is the straight side. With half 0 that strip is empty and Tri drops it.
    for (int k = 0; k <= cap; ++k) {
        float th = 0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / static_cast<float>(cap);
        rings.push_back({-half + r * std::cos(th), std::sin(th)});
    }
    // The nearest point on the straight part's axis, so cap faces look away from their own cap's
    // centre. half is copied because the Emitter outlives this call.
    e.inside = [half](Vec3 c) { return Vec3{0, std::clamp(c.y, -half, half), 0}; };
    auto P = [&](size_t i, int j) {
        float ph = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        return Vec3{std::cos(ph) * r * rings[i].rs, rings[i].y, std::sin(ph) * r * rings[i].rs * zScale};
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < segments; ++j) e.Quad(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
}

void BuildTorus(Emitter& e, Vec3 s, float radius, int segments) {
    float t = std::clamp(radius, 0.01f, s.x * 0.25f);
    // Places the tube so that its outer edge lands on s.x / 2: with s.x 1 and radius 0.15 the
    // centre circle is at 0.35.
    float major = s.x * 0.5f - t;
    float zScale = s.x > 1e-6f ? s.z / s.x : 1.f;
    int sides = std::max(6, segments / 2);
    // The origin lies in the hole, so faces are tested against the nearest direction on the tube's
    // centre circle. The depth scale is removed to find it, then put back.
    e.inside = [major, zScale](Vec3 c) {
        Vec3 flat{c.x, 0, c.z / zScale};
        Vec3 d = flat.Normalized() * major;
        return Vec3{d.x, 0, d.z * zScale};
    };
    auto P = [&](int i, int j) {
        float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
        float rr = major + t * std::cos(v);
        // Here s.y multiplies the tube's thickness and is not the height: tube 0.15 with s.y 1 is
        // 0.3 tall.
        return Vec3{std::cos(u) * rr, std::sin(v) * t * s.y, std::sin(u) * rr * zScale};
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) e.Quad(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
}

void BuildPlane(Emitter& e, Vec3 s) {
    float hx = s.x * 0.5f, hz = s.z * 0.5f;
    // A flat sheet has no inside, so a point one unit below each face makes it look up.
    e.inside = [](Vec3 c) { return c - Vec3::Up(); };
    e.Quad({-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz});
}

// A cylinder's top face alone: for a thin mark on the ground, whose sides and bottom would
// never show.
void BuildDisc(Emitter& e, Vec3 s, int segments) {
    const float y1 = s.y * 0.5f;
    // As for the plane, the reference lies below the face, so only the top is visible.
    e.inside = [](Vec3 c) { return c - Vec3::Up(); };
    for (int j = 0; j < segments; ++j) e.Tri({0, y1, 0}, Ring(s, j, segments, y1), Ring(s, j + 1, segments, y1));
}

// Mixes the bits so that close inputs give unrelated results. Changing a constant reshapes the
// rocks of existing seeds.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352dU; x ^= x >> 15; x *= 0x846ca68bU; x ^= x >> 16;
    return x;
}
// Rounds each coordinate to thousandths, then nests the hashes so that swapping x and z matters.
// The low 24 bits become a value from 0 to 1, both ends included.
float HashUnit(Vec3 p, int seed) {
    auto q = [](float f) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(f * 1000.f))); };
    uint32_t h = Hash(q(p.x) ^ Hash(q(p.y) ^ Hash(q(p.z) ^ Hash(static_cast<uint32_t>(seed) + 0x9e3779b9U))));
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// A lumpy icosphere, its bottom pressed flat so that it sits on the ground.
void BuildRock(Emitter& e, Vec3 s, int segments, int seed) {
    const float g = (1.f + std::sqrt(5.f)) * 0.5f;
    std::vector<Vec3> v = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                           {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (auto& p : v) p = p.Normalized();
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                         {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                         {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each level splits a triangle into four: 20 faces below 10 segments, 80 from 10, 320 from 24.
    int levels = segments >= 24 ? 2 : (segments >= 10 ? 1 : 0);
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<int, int>, int> mid;
        auto M = [&](int a, int b) {
            // Two triangles meet at an edge and may name its ends in opposite order. Sorting them
            // yields one shared midpoint, so the surface has no duplicate corners there.
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // Pushes the midpoint back out to the unit sphere, or the split faces would stay flat.
            v.push_back(((v[static_cast<size_t>(a)] + v[static_cast<size_t>(b)]) * 0.5f).Normalized());
            int idx = static_cast<int>(v.size()) - 1;
            mid[key] = idx;
            return idx;
        };
        std::vector<std::array<int, 3>> nf;
        for (auto& t : f) {
            int a = M(t[0], t[1]), b = M(t[1], t[2]), c = M(t[2], t[0]);
            nf.push_back({t[0], a, c});
            nf.push_back({t[1], b, a});
            nf.push_back({t[2], c, b});
            nf.push_back({a, b, c});
        }
        f = std::move(nf);
    }
    for (auto& p : v) {
        // The factor lies between 0.78 and 1.22, so a rock can reach past its nominal size.
        float k = 1.f + 0.32f * (HashUnit(p, seed) - 0.5f) + 0.12f * (HashUnit(p * 2.f, seed + 7) - 0.5f);
        p = p * k;
        // Presses what lies below -0.45 to a quarter of its depth: -0.85 becomes -0.55. This comes
        // before the scaling, so it acts in the same proportion for every size.
        if (p.y < -0.45f) p.y = -0.45f + (p.y + 0.45f) * 0.25f;
        p = Vec3::Scale(p, s * 0.5f);
    }
    for (auto& t : f) e.Tri(v[static_cast<size_t>(t[0])], v[static_cast<size_t>(t[1])], v[static_cast<size_t>(t[2])]);
}

}  // namespace

const char* MeshShapeName(MeshShape s) { return kShapeNames[static_cast<size_t>(s)]; }

// Matching is exact and case-sensitive; out keeps its value when nothing matches.
bool ParseMeshShape(const std::string& name, MeshShape& out) {
    for (size_t i = 0; i < kShapeNames.size(); ++i)
        if (name == kShapeNames[i]) { out = static_cast<MeshShape>(i); return true; }
    return false;
}

std::string MeshShapeNames() {
    std::string s;
    for (auto* n : kShapeNames) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

MeshData MeshBuilder::Build(const MeshDesc& d) {
    MeshData m;
    Emitter e(m);
    // Fewer than 3 segments cannot enclose an area; the upper limit bounds the vertex count.
    int seg = std::clamp(d.segments, 3, 128);
    // Keeps zero and negative sizes from collapsing or mirroring the shape, and from reaching the
    // divisions by s.x.
    Vec3 s{std::max(d.size.x, 1e-4f), std::max(d.size.y, 1e-4f), std::max(d.size.z, 1e-4f)};
    switch (d.shape) {
        case MeshShape::Box: BuildBox(e, s); break;
        case MeshShape::RoundedBox: BuildRoundedBox(e, s, d.radius, seg); break;
        case MeshShape::Sphere: BuildSphere(e, s, seg); break;
        case MeshShape::Cylinder: BuildCylinder(e, s, seg); break;
        case MeshShape::Capsule: BuildCapsule(e, s, seg); break;
        case MeshShape::Cone: BuildCone(e, s, seg); break;
        case MeshShape::Plane: BuildPlane(e, s); break;
        case MeshShape::Torus: BuildTorus(e, s, d.radius, seg); break;
        case MeshShape::Rock: BuildRock(e, s, seg, d.seed); break;
        case MeshShape::Disc: BuildDisc(e, s, seg); break;
    }
    // Measured from the emitted corners, not from d.size, since rocks and short capsules can
    // exceed it. If no triangle survived, the bounds stay at zero.
    if (!m.vertices.empty()) {
        m.boundsMin = m.boundsMax = {m.vertices[0], m.vertices[1], m.vertices[2]};
        for (size_t i = 0; i < m.vertices.size(); i += MeshData::kFloatsPerVertex)
            for (int a = 0; a < 3; ++a) {
                m.boundsMin[a] = std::min(m.boundsMin[a], m.vertices[i + static_cast<size_t>(a)]);
                m.boundsMax[a] = std::max(m.boundsMax[a], m.vertices[i + static_cast<size_t>(a)]);
            }
    }
    return m;
}

namespace {
// Created on first use, so it is ready even for calls made during static initialisation.
std::map<MeshDesc, std::unique_ptr<MeshData>>& Cache() {
    static std::map<MeshDesc, std::unique_ptr<MeshData>> cache;
    return cache;
}
}  // namespace

// The key is the description as given, before Build limits it, so 128 and 200 segments are stored
// as two equal meshes. Nothing here erases entries, so returned references stay valid as the map
// grows.
const MeshData& MeshBuilder::Cached(const MeshDesc& d) {
    auto& c = Cache();
    auto it = c.find(d);
    if (it == c.end()) it = c.emplace(d, std::make_unique<MeshData>(Build(d))).first;
    return *it->second;
}

size_t MeshBuilder::cachedCount() { return Cache().size(); }

}  // namespace platform
