#pragma once
// The small types and helpers the renderer's parts share: boxes and clip planes, draw items,
// batches and GPU buffers. Not for use outside the renderer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/render/AntialiasChoice.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/TrailEffect.h"
#include "platform/services/MemoryCounters.h"
#include "platform/ui/InterfaceSystem.h"

namespace platform {

namespace render_internal {
constexpr float kDeg = 3.14159265358979f / 180.f;

enum class TexUse { Tiled, Picture, Interface };
enum class Program { Lit, Badge };
enum class Blend { Off, Alpha, Additive };

struct EffectVertex {
    float x, y, z, u, v;
    uint8_t r, g, b, a;
};

inline uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }

inline std::unique_ptr<TextureRecipe> BuiltInRecipe(TextureRecipe::Kind kind, int size, float scale, int octaves, float contrast) {
    auto r = std::make_unique<TextureRecipe>();
    r->kind = kind;
    r->size = size;
    r->scale = scale;
    r->octaves = octaves;
    r->contrast = contrast;
    r->seed = 11;
    r->Generate();
    return r;
}

// A 9-float normal matrix: the inverse transpose of the model's upper 3x3.
inline void NormalMatrix(const Mat4& model, float out[9]) {
    Mat4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

inline bool Mirrored(const Mat4& m) {
    float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0;
}

// An axis-aligned box in the world.
struct Box {
    Vec3 lo, hi;
};

inline Box WorldBox(const Mat4& m, Vec3 lo, Vec3 hi) {
    Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    Vec3 wc = m.MultiplyPoint3x4(c);
    Vec3 we;
    for (int r = 0; r < 3; ++r)
        we[r] = std::fabs(m.at(r, 0)) * e.x + std::fabs(m.at(r, 1)) * e.y + std::fabs(m.at(r, 2)) * e.z;
    return {wc - we, wc + we};
}

// The six planes of a clip volume (left, right, bottom, top, near, far) taken from its matrix;
// inside is where every plane is positive.
class Planes {
public:
    enum Side { Outside, Crossing, Inside };

    explicit Planes(const Mat4& clip) {
        for (int i = 0; i < 6; ++i) {
            int row = i / 2;
            float sign = (i % 2) ? -1.f : 1.f;
            for (int c = 0; c < 4; ++c) p_[i][c] = clip.at(3, c) + sign * clip.at(row, c);
        }
    }
    Side Classify(const Box& b) const {
        Side side = Inside;
        for (const auto& p : p_) {
            // The box's corner farthest along the plane's normal, and the nearest one.
            float far = p[0] * (p[0] > 0 ? b.hi.x : b.lo.x) + p[1] * (p[1] > 0 ? b.hi.y : b.lo.y) +
                        p[2] * (p[2] > 0 ? b.hi.z : b.lo.z) + p[3];
            if (far < 0) return Outside;
            float near = p[0] * (p[0] > 0 ? b.lo.x : b.hi.x) + p[1] * (p[1] > 0 ? b.lo.y : b.hi.y) +
                         p[2] * (p[2] > 0 ? b.lo.z : b.hi.z) + p[3];
            if (near < 0) side = Crossing;
        }
        return side;
    }

private:
    float p_[6][4];
};

struct DrawItem {
    Mat4 model;
    float normal[9];
    Color color;
    const CpuTexture* texture;
    TexUse use;
    const MeshData* mesh;
    Program program;
    float lit;
    float gray;
    Vec3 centre;
    Box box;
    bool mirrored;  // a negative scale turns the faces inside out
    const Scene* scene;
};

// A still mesh waiting to join the merged ones.
struct StillItem {
    const MeshRenderer* owner;
    uint64_t version;
    uint32_t color;
    const MeshData* mesh;
    const CpuTexture* texture;
    float lit;
    const Scene* scene;
};

struct Quad {
    EffectVertex v[4];
};

// A vertex of the merged still meshes: in the world, with its object's colour.
struct BatchVertex {
    float x, y, z, nx, ny, nz, u, v;
    uint8_t r, g, b, a;
};

struct EffectBatch {
    const CpuTexture* texture;
    Blend blend;
    std::vector<Quad> quads;
    std::vector<float> depth;  // per quad, for sorting back to front
    size_t first = 0;          // in the uploaded quads
};

// What a merged group was built from; equal means the uploaded copy still holds.
struct MergeKey {
    const void* owner;
    uint64_t version;
    uint32_t color;
    const MeshData* mesh;
    bool operator==(const MergeKey&) const = default;
};

struct ShadowCaster {
    Vec3 position;
    float size, alpha, y;
    const Scene* scene;
};

// A mesh's triangles as indices into fewer vertices. Every face is flat and its light comes from
// its last (provoking) corner alone, so only that corner needs the face's normal; the others
// need just the position and texture coordinates, and can share a vertex with any face meeting
// there. The driver then shades about one vertex per triangle instead of three, and the
// triangles, their corners' order and what reaches each pixel stay as they were.
struct IndexedMesh {
    std::vector<uint32_t> unique;   // the mesh's vertices kept, by their place in the mesh
    std::vector<uint32_t> indices;  // per corner of each whole triangle, into `unique`
};

// `provoking`: the corner (0..2) of each triangle whose normal counts; 1 when the triangles will
// be drawn with their last two corners swapped.
inline IndexedMesh IndexVertices(const MeshData& m, int provoking) {
    IndexedMesh out;
    constexpr size_t kStride = MeshData::kFloatsPerVertex;
    const size_t corners = m.vertexCount() - m.vertexCount() % 3;
    const float* v = m.vertices.data();
    // Keys are the vertex's bits: equal floats of different bits (0 and -0) stay apart.
    auto hashOf = [&](uint32_t i, bool withNormal) {
        uint32_t bits[kStride];
        std::memcpy(bits, v + i * kStride, sizeof(bits));
        uint64_t h = 1469598103934665603ull;
        for (size_t k = 0; k < kStride; ++k)
            if (withNormal || k < 3 || k >= 6) h = (h ^ bits[k]) * 1099511628211ull;
        return static_cast<size_t>(h);
    };
    auto sameAll = [&](uint32_t a, uint32_t b) { return std::memcmp(v + a * kStride, v + b * kStride, kStride * sizeof(float)) == 0; };
    auto samePlace = [&](uint32_t a, uint32_t b) {
        return std::memcmp(v + a * kStride, v + b * kStride, 3 * sizeof(float)) == 0 &&
               std::memcmp(v + a * kStride + 6, v + b * kStride + 6, 2 * sizeof(float)) == 0;
    };
    auto hashAll = [&](uint32_t i) { return hashOf(i, true); };
    auto hashPlace = [&](uint32_t i) { return hashOf(i, false); };
    std::unordered_map<uint32_t, uint32_t, decltype(hashAll), decltype(sameAll)> exact(corners + 1, hashAll, sameAll);
    std::unordered_map<uint32_t, uint32_t, decltype(hashPlace), decltype(samePlace)> place(corners + 1, hashPlace, samePlace);
    auto keep = [&](uint32_t i) {
        auto [at, fresh] = exact.try_emplace(i, static_cast<uint32_t>(out.unique.size()));
        if (fresh) out.unique.push_back(i);
        place.try_emplace(i, at->second);
        return at->second;
    };
    out.indices.resize(corners);
    // The corners that carry the light first, so that the others find a vertex to share.
    for (size_t t = 0; t < corners; t += 3) out.indices[t + provoking] = keep(static_cast<uint32_t>(t + provoking));
    for (size_t t = 0; t < corners; t += 3)
        for (int c = 0; c < 3; ++c) {
            if (c == provoking) continue;
            const auto i = static_cast<uint32_t>(t + c);
            auto at = place.find(i);
            out.indices[t + c] = at != place.end() ? at->second : keep(i);
        }
    return out;
}

constexpr int kQuietFrames = 30;  // frames without moving before a mesh is merged again

// A GL buffer that grows when needed and is replaced (not overwritten) when the GPU may still
// be reading it this frame.
struct StreamBuffer {
    GLuint id = 0;
    size_t capacity = 0;
    bool used = false;
    void Upload(GLenum target, const void* data, size_t bytes) {
        glBindBuffer(target, id);
        if (bytes > capacity) {
            capacity = std::max<size_t>(bytes + bytes / 2, 4096);
            MemoryCounters::AddUploaded(capacity);
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        } else if (used) {
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        // In pieces a threaded driver copies into its queue: a larger one it would send at
        // once, waiting first for everything queued before it.
        const auto* from = static_cast<const uint8_t*>(data);
        for (size_t at = 0; at < bytes; at += kPiece)
            glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(std::min(kPiece, bytes - at)), from + at);
        used = true;
    }
    static constexpr size_t kPiece = 4096;
};

// One mip level from the one above: each texel the mean of the 2x2 (or 2x1) below it.
inline void HalveTexels(const std::vector<uint8_t>& src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh) {
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    const int sx = w > 1 ? 1 : 0, sy = h > 1 ? 1 : 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const uint8_t* a = &src[(static_cast<size_t>(y * 2) * static_cast<size_t>(w) + static_cast<size_t>(x * 2)) * 4];
            const uint8_t* b = a + sx * 4;
            const uint8_t* c = a + static_cast<size_t>(sy) * static_cast<size_t>(w) * 4;
            const uint8_t* d = c + sx * 4;
            uint8_t* o = &dst[(static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
}

}  // namespace render_internal

}  // namespace platform
