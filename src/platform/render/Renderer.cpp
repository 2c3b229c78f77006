#include "platform/render/Renderer.h"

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
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/TrailEffect.h"
#include "platform/ui/InterfaceSystem.h"

namespace platform {

namespace {

constexpr float kDeg = 3.14159265358979f / 180.f;

enum class TexUse { Tiled, Picture, Interface };
enum class Program { Lit, Badge };
enum class Blend { Off, Alpha, Additive };

struct EffectVertex {
    float x, y, z, u, v;
    uint8_t r, g, b, a;
};

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }

std::unique_ptr<TextureRecipe> BuiltInRecipe(TextureRecipe::Kind kind, int size, float scale, int octaves, float contrast) {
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
void NormalMatrix(const Mat4& model, float out[9]) {
    Mat4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

bool Mirrored(const Mat4& m) {
    float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0;
}

// An axis-aligned box in the world.
struct Box {
    Vec3 lo, hi;
};

Box WorldBox(const Mat4& m, Vec3 lo, Vec3 hi) {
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
};

// A still mesh waiting to join the merged ones.
struct StillItem {
    const MeshRenderer* owner;
    uint64_t version;
    uint32_t color;
    const MeshData* mesh;
    const CpuTexture* texture;
    float lit;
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
};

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
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        } else if (used) {
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        used = true;
    }
};

// One mip level from the one above: each texel the mean of the 2x2 (or 2x1) below it.
void HalveTexels(const std::vector<uint8_t>& src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh) {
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

}  // namespace

struct Renderer::Impl {
    Engine& engine;
    bool desktop;
    bool initialised = false;
    bool ok = false;
    std::string error;
    RenderStats stats;
    std::function<const UiDrawList*()> interfaceSource;
    EdgeSmoothing smoothingMode = EdgeSmoothing::Auto;

    // A software renderer (llvmpipe) clips every triangle of a draw the slow way as soon as one
    // vertex is off screen. A viewport three times the screen's size, with the projection
    // shrunk to match, gives it room to spare: the same pixels, hardly any clipping.
    bool software = false;
    bool guardWorks = true;
    bool guardChecked = false;
    GLint maxViewport[2] = {0, 0};

    ShaderProgram lit, litBatch, picture, effect, sky, ui, smooth;
    struct LitLocs {
        GLint viewProj, model, normalMat, color, lit, camPos, lightCount, lightDir, lightColor, ambient, fogColor, fogRange;
    } litLoc{}, litBatchLoc{};
    struct PictureLocs {
        GLint viewProj, model, color, gray;
    } pictureLoc{};
    struct EffectLocs {
        GLint viewProj, camPos, fogColor, fogRange, additive;
    } effectLoc{};
    struct SkyLocs {
        GLint invViewProj, clipScale, top, horizon, bottom, sunDir, sunColor, sunOn, cloudRot, cloudCover, cloudScale, cloudColor;
    } skyLoc{};
    GLint uiScreen = -1, smoothTexel = -1, smoothSearch = -1;

    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
        int w = 0, h = 0;
        bool mips = false;
    };
    std::unordered_map<const CpuTexture*, GpuTexture> textures;
    std::vector<uint8_t> mipA, mipB;

    GLuint emptyVao = 0;
    GLuint effectVao = 0, quadIbo = 0;
    StreamBuffer effectVbo;
    size_t quadIboCapacity = 0;
    GLuint uiVao = 0;
    StreamBuffer uiVbo, uiIbo;

    // Where a picture is drawn before its edges are smoothed into the real framebuffer.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;

    struct Track {
        uint64_t version;
        int quiet;
        uint64_t frame;
    };
    std::unordered_map<const void*, Track> tracks;
    uint64_t frameNumber = 0;

    // Still opaque meshes of the standard shader, merged per texture and lighting, in the world,
    // one GL buffer per group so that a change rebuilds only its group. Each mesh keeps its
    // place and box so that what no camera sees is left out.
    struct Piece {
        Box box;
        GLint first;
        GLsizei count;
    };
    struct MergedGroup {
        const CpuTexture* texture;
        float lit;
        std::vector<MergeKey> keys;
        std::vector<Piece> pieces;
        GLuint vao = 0, vbo = 0;
        std::vector<const StillItem*> items;  // this frame's, in gathering order
    };
    std::vector<MergedGroup> groups;
    std::vector<BatchVertex> mergedVertices;
    std::vector<Quad> effectQuads;

    CpuTexture white;
    std::unique_ptr<TextureRecipe> dot, clouds, strip;
    CpuTexture shadow;
    MeshData spriteQuad;

    // Bound state, so that nothing is set twice in a row.
    GLuint curProgram = 0, curVao = 0, curTexture = 0;
    Blend curBlend = Blend::Off;
    bool curDepthWrite = true;
    int curCull = -1;  // 0 off, 1 back faces of ordinary meshes, 2 back faces of mirrored ones
    float curBatchLit = -1;

    // Frame data gathered once and shared by the cameras.
    std::vector<DrawItem> opaque, see;
    std::vector<StillItem> still;
    std::vector<ShadowCaster> casters;
    struct Lighting {
        int count = 0;
        float dir[12] = {};
        float color[12] = {};
        Vec3 ambient{0.85f, 0.85f, 0.85f};
    } lighting;
    struct SkyLook {
        Color top{0.33f, 0.62f, 0.93f, 1}, horizon{0.8f, 0.9f, 0.97f, 1}, bottom{0.62f, 0.72f, 0.78f, 1};
        Color sunColor{1, 0.93f, 0.75f, 1};
        Color cloudColor{1, 1, 1, 1};
        Vec3 sunDir{0.3f, 0.6f, 0.4f};
        float sunOn = 1, cloudRot = 0, cloudCover = 0.5f, cloudScale = 1;
        float fogOn = 0, fogStart = 25, fogEnd = 140;
        Color fogColor{0.8f, 0.9f, 0.97f, 1};
    } look;

    Impl(Engine& e, bool d) : engine(e), desktop(d) {}

    ~Impl() {
        if (!initialised) return;
        for (auto& [k, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
        }
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        for (auto& g : groups) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
        }
        GLuint vaos[3] = {emptyVao, effectVao, uiVao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[4] = {effectVbo.id, quadIbo, uiVbo.id, uiIbo.id};
        glDeleteBuffers(4, bufs);
        FreeSceneTarget();
    }

    bool Init() {
        initialised = true;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software = AntialiasChoice::SoftwareRenderer(renderer ? renderer : "");
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
        std::string err;
        if (!lit.Build("lit", shaders::kLighting, shaders::kMeshVertex, shaders::kLitFragment, desktop, err) ||
            !litBatch.Build("merged", shaders::kLighting, shaders::kBatchVertex, shaders::kLitFragment, desktop, err) ||
            !picture.Build("badge", nullptr, shaders::kPictureVertex, shaders::kBadgeFragment, desktop, err) ||
            !effect.Build("effect", nullptr, shaders::kEffectVertex, shaders::kEffectFragment, desktop, err) ||
            !sky.Build("sky", nullptr, shaders::kSkyVertex, shaders::kSkyFragment, desktop, err) ||
            !ui.Build("interface", nullptr, shaders::kInterfaceVertex, shaders::kInterfaceFragment, desktop, err) ||
            !smooth.Build("smoothing", nullptr, shaders::kScreenVertex, shaders::kSmoothFragment, desktop, err)) {
            error = err;
            engine.log().Error("renderer: " + err);
            return false;
        }
        for (auto [prog, loc] : {std::pair{&lit, &litLoc}, std::pair{&litBatch, &litBatchLoc}}) {
            loc->viewProj = prog->Uniform("uViewProj");
            loc->model = prog->Uniform("uModel");
            loc->normalMat = prog->Uniform("uNormalMat");
            loc->color = prog->Uniform("uColor");
            loc->lit = prog->Uniform("uLit");
            loc->camPos = prog->Uniform("uCamPos");
            loc->lightCount = prog->Uniform("uLightCount");
            loc->lightDir = prog->Uniform("uLightDir");
            loc->lightColor = prog->Uniform("uLightColor");
            loc->ambient = prog->Uniform("uAmbient");
            loc->fogColor = prog->Uniform("uFogColor");
            loc->fogRange = prog->Uniform("uFogRange");
        }
        pictureLoc = {picture.Uniform("uViewProj"), picture.Uniform("uModel"), picture.Uniform("uColor"), picture.Uniform("uGray")};
        effectLoc = {effect.Uniform("uViewProj"), effect.Uniform("uCamPos"), effect.Uniform("uFogColor"),
                     effect.Uniform("uFogRange"), effect.Uniform("uAdditive")};
        skyLoc = {sky.Uniform("uInvViewProj"), sky.Uniform("uClipScale"), sky.Uniform("uTop"),
                  sky.Uniform("uHorizon"),     sky.Uniform("uBottom"),    sky.Uniform("uSunDir"),
                  sky.Uniform("uSunColor"),    sky.Uniform("uSunOn"),     sky.Uniform("uCloudRot"),
                  sky.Uniform("uCloudCover"),  sky.Uniform("uCloudScale"), sky.Uniform("uCloudColor")};
        uiScreen = ui.Uniform("uScreen");
        smoothTexel = smooth.Uniform("uTexel");
        smoothSearch = smooth.Uniform("uSearch");
        for (ShaderProgram* p : {&lit, &litBatch, &picture, &effect, &sky, &ui, &smooth}) {
            glUseProgram(p->id());
            for (const char* name : {"uTex", "uClouds", "uScene"}) {
                GLint t = p->Uniform(name);
                if (t >= 0) glUniform1i(t, 0);
            }
        }
        glUseProgram(0);

        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &effectVao);
        glGenBuffers(1, &effectVbo.id);
        glGenBuffers(1, &quadIbo);
        glBindVertexArray(effectVao);
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo.id);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), reinterpret_cast<void*>(20));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBindVertexArray(0);

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo.id);
        glGenBuffers(1, &uiIbo.id);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo.id);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo.id);
        glBindVertexArray(0);

        white.width = white.height = 1;
        white.rgba = {255, 255, 255, 255};
        white.version = 1;
        dot = BuiltInRecipe(TextureRecipe::Kind::Dot, 64, 1, 1, 1);
        clouds = BuiltInRecipe(TextureRecipe::Kind::Clouds, 256, 4, 5, 1);
        strip = BuiltInRecipe(TextureRecipe::Kind::Dot, 4, 1, 1, 1);
        // A ribbon's texture: solid along its length, soft across it.
        CpuTexture& s = const_cast<CpuTexture&>(strip->texture());
        s.width = 4;
        s.height = 32;
        s.rgba.assign(4 * 32 * 4, 255);
        for (int y = 0; y < 32; ++y) {
            float v = (static_cast<float>(y) + 0.5f) / 32.f * 2.f - 1.f;
            float a = std::clamp(1.f - v * v, 0.f, 1.f);
            for (int x = 0; x < 4; ++x) s.rgba[static_cast<size_t>((y * 4 + x) * 4 + 3)] = Byte(std::sqrt(a));
        }
        ++s.version;
        shadow.width = shadow.height = 64;
        shadow.rgba.assign(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float dx = (static_cast<float>(x) + 0.5f) / 32.f - 1.f, dy = (static_cast<float>(y) + 0.5f) / 32.f - 1.f;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.f - d, 0.f, 1.f);
                a = a * a * (3 - 2 * a);
                uint8_t* p = &shadow.rgba[static_cast<size_t>((y * 64 + x) * 4)];
                p[0] = 20; p[1] = 24; p[2] = 40; p[3] = Byte(a);
            }
        shadow.version = 1;

        // The sprite quad: the unit square in XY, facing -Z, picture upright.
        float q[6][8] = {{-0.5f, -0.5f, 0, 0, 0, -1, 0, 0}, {0.5f, -0.5f, 0, 0, 0, -1, 1, 0}, {0.5f, 0.5f, 0, 0, 0, -1, 1, 1},
                         {-0.5f, -0.5f, 0, 0, 0, -1, 0, 0}, {0.5f, 0.5f, 0, 0, 0, -1, 1, 1},  {-0.5f, 0.5f, 0, 0, 0, -1, 0, 1}};
        for (auto& v : q) spriteQuad.vertices.insert(spriteQuad.vertices.end(), v, v + 8);
        spriteQuad.boundsMin = {-0.5f, -0.5f, 0};
        spriteQuad.boundsMax = {0.5f, 0.5f, 0};
        ok = true;
        return true;
    }

    // ---- bound state ----
    void UseProgram(ShaderProgram& p) {
        if (curProgram == p.id()) return;
        glUseProgram(p.id());
        curProgram = p.id();
        ++stats.programSwitches;
    }
    void BindVao(GLuint vao) {
        if (curVao == vao) return;
        glBindVertexArray(vao);
        curVao = vao;
    }
    void SetBlend(Blend b) {
        if (curBlend == b) return;
        if (b == Blend::Off) glDisable(GL_BLEND);
        else {
            if (curBlend == Blend::Off) glEnable(GL_BLEND);
            if (b == Blend::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        }
        curBlend = b;
    }
    // Closed meshes are wound clockwise on screen when they face the camera.
    void Cull(int mode) {
        if (curCull == mode) return;
        if (mode == 0) glDisable(GL_CULL_FACE);
        else {
            if (curCull <= 0) glEnable(GL_CULL_FACE);
            glFrontFace(mode == 1 ? GL_CW : GL_CCW);
        }
        curCull = mode;
    }
    void DepthWrite(bool on) {
        if (curDepthWrite == on) return;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        curDepthWrite = on;
    }

    // Sends the texels, and the smaller levels worked out here: the driver's own mipmapping
    // runs a shader it must compile first, which costs more than the averaging.
    void UploadTexture(const CpuTexture& t, GpuTexture& g, bool mips) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool sameSize = g.w == t.width && g.h == t.height && g.mips == mips;
        auto level = [&](int i, int w, int h, const uint8_t* px) {
            if (sameSize) glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
            else glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        };
        level(0, t.width, t.height, t.rgba.data());
        int levels = 1;
        if (mips) {
            int w = t.width, h = t.height;
            const std::vector<uint8_t>* src = &t.rgba;
            while (w > 1 || h > 1) {
                std::vector<uint8_t>& dst = src == &mipA ? mipB : mipA;
                int dw, dh;
                HalveTexels(*src, w, h, dst, dw, dh);
                level(levels++, dw, dh, dst.data());
                src = &dst;
                w = dw;
                h = dh;
            }
        }
        if (!sameSize) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        g.w = t.width;
        g.h = t.height;
        g.mips = mips;
        g.version = t.version;
        ++stats.textureUploads;
    }

    void BindTexture(const CpuTexture* t, TexUse use) {
        if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
            t = &white;
        GpuTexture& g = textures[t];
        bool fresh = g.id == 0;
        if (fresh) glGenTextures(1, &g.id);
        if (g.id != curTexture) {
            glBindTexture(GL_TEXTURE_2D, g.id);
            curTexture = g.id;
            ++stats.textureBinds;
        }
        if (fresh || g.version != t->version || g.w != t->width || g.h != t->height) {
            bool mips = use != TexUse::Interface && t->width * t->height > 1;
            UploadTexture(*t, g, mips);
            if (fresh) {
                GLint wrap = use == TexUse::Tiled ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            }
        }
    }

    GpuMesh& Mesh(const MeshData* m) {
        GpuMesh& g = meshes[m];
        if (g.vao) return g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glBindVertexArray(g.vao);
        curVao = g.vao;
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(float)), m->vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        g.count = static_cast<GLsizei>(m->vertexCount());
        return g;
    }

    void EnsureQuadIndices(size_t quads) {
        if (quads <= quadIboCapacity) return;
        size_t cap = std::max<size_t>(1024, quadIboCapacity * 2);
        while (cap < quads) cap *= 2;
        std::vector<uint32_t> idx(cap * 6);
        for (size_t q = 0; q < cap; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* p = &idx[q * 6];
            p[0] = b; p[1] = b + 1; p[2] = b + 2; p[3] = b; p[4] = b + 2; p[5] = b + 3;
        }
        BindVao(effectVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        quadIboCapacity = cap;
    }

    // ---- gathering ----
    void GatherLighting() {
        lighting = {};
        auto lights = Light::Active(engine);
        Vec3 amb{0, 0, 0};
        for (Light* l : lights) {
            amb += Vec3{l->ambient.r, l->ambient.g, l->ambient.b};
            if (lighting.count >= 4) continue;
            Vec3 d = l->direction().Normalized();
            int i = lighting.count++;
            lighting.dir[i * 3] = d.x; lighting.dir[i * 3 + 1] = d.y; lighting.dir[i * 3 + 2] = d.z;
            lighting.color[i * 3] = l->color.r * l->intensity;
            lighting.color[i * 3 + 1] = l->color.g * l->intensity;
            lighting.color[i * 3 + 2] = l->color.b * l->intensity;
        }
        // Several scenes' lights: their directions add up, their ambient light is shared.
        lighting.ambient = lights.empty() ? Vec3{0.85f, 0.85f, 0.85f} : amb / static_cast<float>(lights.size());

        look = {};
        Sky* s = Sky::Current(engine);
        Light* sun = nullptr;
        if (s) {
            look.top = s->topColor;
            look.horizon = s->horizonColor;
            look.bottom = s->bottomColor;
            look.sunColor = s->sunColor;
            look.cloudColor = s->cloudColor;
            look.cloudRot = s->cloudRotation * kDeg;
            look.cloudCover = s->cloudCover;
            look.cloudScale = s->cloudScale;
            look.fogOn = s->fog ? 1.f : 0.f;
            look.fogStart = s->fogStart;
            look.fogEnd = std::max(s->fogEnd, s->fogStart + 0.01f);
            look.fogColor = s->fogColor;
            sun = s->sunLight();
            if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
        }
        if (!sun && !lights.empty()) sun = lights.front();
        if (sun) look.sunDir = -sun->direction().Normalized();
        look.sunOn = look.sunDir.y > -0.1f ? 1.f : 0.f;
    }

    void GatherDrawables() {
        opaque.clear();
        see.clear();
        still.clear();
        casters.clear();
        ++frameNumber;
        for (MeshRenderer* r : LiveList<MeshRenderer>::All()) {
            if (!LiveList<MeshRenderer>::InWorld(*r, engine)) continue;
            ++stats.meshes;
            const SceneObject& obj = r->object();
            const Mat4& model = obj.localToWorld();
            const MeshData& mesh = r->mesh();
            const Material* m = r->material;
            Color mc = m ? m->color : Color{};
            Color color{r->color.r * mc.r, r->color.g * mc.g, r->color.b * mc.b, r->color.a * mc.a};
            const TextureRecipe* tex = r->texture ? r->texture : (m ? m->texture : nullptr);
            Program program = m && m->shader == Material::Shader::Badge ? Program::Badge : Program::Lit;
            float litAmount = (r->lit && (!m || (m->lit && m->shader != Material::Shader::Unlit))) ? 1.f : 0.f;
            bool transparent = r->transparent || (m && m->transparent) || color.a < 0.999f;
            uint64_t version = obj.transformVersion();
            auto [at, added] = tracks.try_emplace(r, Track{version, kQuietFrames, frameNumber});
            Track& t = at->second;
            if (!added) t.quiet = t.version == version ? std::min(t.quiet + 1, kQuietFrames) : 0;
            t.version = version;
            t.frame = frameNumber;
            if (r->castShadow) AddShadowCaster(*r, mesh);
            if (!transparent && program == Program::Lit && t.quiet >= kQuietFrames) {
                uint32_t c = static_cast<uint32_t>(Byte(color.r)) | static_cast<uint32_t>(Byte(color.g)) << 8 |
                             static_cast<uint32_t>(Byte(color.b)) << 16 | static_cast<uint32_t>(Byte(color.a)) << 24;
                still.push_back({r, version, c, &mesh, tex ? &tex->texture() : nullptr, litAmount});
                continue;
            }
            DrawItem it;
            it.model = model;
            NormalMatrix(it.model, it.normal);
            it.color = color;
            it.texture = tex ? &tex->texture() : nullptr;
            it.use = TexUse::Tiled;
            it.mesh = &mesh;
            it.program = program;
            it.lit = litAmount;
            it.gray = m ? m->GetFloat("_GrayscaleAmount") : 0.f;
            it.centre = obj.position();
            it.box = WorldBox(model, mesh.boundsMin, mesh.boundsMax);
            it.mirrored = Mirrored(it.model);
            (transparent ? see : opaque).push_back(it);
        }
        // Forget the meshes that are gone (rarely many at once).
        if (tracks.size() > static_cast<size_t>(stats.meshes) + 64)
            std::erase_if(tracks, [&](const auto& kv) { return kv.second.frame != frameNumber; });
        for (SpriteRenderer* s : LiveList<SpriteRenderer>::All()) {
            if (!LiveList<SpriteRenderer>::InWorld(*s, engine)) continue;
            DrawItem it;
            it.model = s->object().localToWorld() * Mat4::TRS({}, Quat::Identity(), {s->size.x, s->size.y, 1});
            NormalMatrix(it.model, it.normal);
            const Material* m = s->drawMaterial();
            Color mc = m ? m->color : Color{};
            it.color = {s->color.r * mc.r, s->color.g * mc.g, s->color.b * mc.b, s->color.a * mc.a};
            it.texture = s->picture ? &s->picture->pixels() : (m && m->texture ? &m->texture->texture() : nullptr);
            it.use = TexUse::Picture;
            it.mesh = &spriteQuad;
            it.program = !m || m->shader == Material::Shader::Badge ? Program::Badge : Program::Lit;
            it.lit = m && m->shader == Material::Shader::Standard && m->lit ? 1.f : 0.f;
            it.gray = m ? m->GetFloat("_GrayscaleAmount") : 0.f;
            it.centre = s->object().position();
            it.box = WorldBox(it.model, spriteQuad.boundsMin, spriteQuad.boundsMax);
            it.mirrored = false;
            see.push_back(it);
        }
        // Opaque work in an order that changes the least state: program, texture, mesh.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.program != b.program) return a.program < b.program;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.lit != b.lit) return a.lit < b.lit;
            return a.mesh < b.mesh;
        });
        Merge();
    }

    void AddShadowCaster(const MeshRenderer& r, const MeshData& m) {
        Vec3 p = r.object().position();
        Vec3 sc = r.object().lossyScale();
        float wx = (m.boundsMax.x - m.boundsMin.x) * std::fabs(sc.x);
        float wz = (m.boundsMax.z - m.boundsMin.z) * std::fabs(sc.z);
        float d = r.shadowSize > 0 ? r.shadowSize : std::max(wx, wz) * 1.15f;
        float lift = p.y + m.boundsMin.y * std::fabs(sc.y) - r.shadowY;
        // Higher objects cast a fainter shadow.
        float alpha = 0.62f * std::clamp(1.f - std::max(0.f, lift) / (d * 2.5f + 0.5f), 0.25f, 1.f);
        casters.push_back({p, d, alpha, r.shadowY + 0.015f});
    }

    // Brings the merged groups up to date with this frame's still meshes; a group is rebuilt
    // only when what it holds has changed.
    void Merge() {
        for (auto& g : groups) g.items.clear();
        for (const StillItem& it : still) {
            MergedGroup* group = nullptr;
            for (auto& g : groups)
                if (g.texture == it.texture && g.lit == it.lit) group = &g;
            if (!group) {
                groups.push_back({it.texture, it.lit, {}, {}, 0, 0, {}});
                group = &groups.back();
            }
            group->items.push_back(&it);
        }
        std::vector<MergeKey> keys;
        for (auto& g : groups) {
            keys.clear();
            for (const StillItem* it : g.items) keys.push_back({it->owner, it->version, it->color, it->mesh});
            if (keys == g.keys) continue;
            Rebuild(g);
            g.keys = keys;
            ++stats.mergeRebuilds;
        }
        // Groups in texture order, so that neighbours share a texture.
        std::stable_sort(groups.begin(), groups.end(), [](const MergedGroup& a, const MergedGroup& b) {
            if (a.texture != b.texture) return a.texture < b.texture;
            return a.lit < b.lit;
        });
    }

    void Rebuild(MergedGroup& g) {
        // Meshes near each other sit next to each other, so that what a camera sees is a few
        // long runs of the buffer.
        constexpr float kCell = 16;
        std::vector<std::pair<std::pair<int, int>, size_t>> order;
        order.reserve(g.items.size());
        for (size_t i = 0; i < g.items.size(); ++i) {
            Vec3 p = g.items[i]->owner->object().position();
            order.push_back({{static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.z / kCell))}, i});
        }
        std::sort(order.begin(), order.end());
        mergedVertices.clear();
        g.pieces.clear();
        for (auto& [cell, i] : order) {
            const StillItem& it = *g.items[i];
            const Mat4& model = it.owner->object().localToWorld();
            GLint first = static_cast<GLint>(mergedVertices.size());
            AppendWorldVertices(it, model);
            g.pieces.push_back({WorldBox(model, it.mesh->boundsMin, it.mesh->boundsMax), first,
                                static_cast<GLsizei>(mergedVertices.size()) - first});
        }
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            BindVao(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(12));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(24));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(32));
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertices.size() * sizeof(BatchVertex)),
                     mergedVertices.empty() ? nullptr : mergedVertices.data(), GL_STATIC_DRAW);
    }

    void AppendWorldVertices(const StillItem& it, const Mat4& model) {
        const std::vector<float>& src = it.mesh->vertices;
        const float* m = model.m;
        float nm[9];
        NormalMatrix(model, nm);
        uint8_t cr = static_cast<uint8_t>(it.color & 0xff), cg = static_cast<uint8_t>(it.color >> 8 & 0xff);
        uint8_t cb = static_cast<uint8_t>(it.color >> 16 & 0xff), ca = static_cast<uint8_t>(it.color >> 24);
        size_t start = mergedVertices.size();
        for (size_t i = 0; i + 7 < src.size(); i += MeshData::kFloatsPerVertex) {
            float px = src[i], py = src[i + 1], pz = src[i + 2], nx = src[i + 3], ny = src[i + 4], nz = src[i + 5];
            BatchVertex v;
            v.x = m[0] * px + m[4] * py + m[8] * pz + m[12];
            v.y = m[1] * px + m[5] * py + m[9] * pz + m[13];
            v.z = m[2] * px + m[6] * py + m[10] * pz + m[14];
            float wx = nm[0] * nx + nm[3] * ny + nm[6] * nz;
            float wy = nm[1] * nx + nm[4] * ny + nm[7] * nz;
            float wz = nm[2] * nx + nm[5] * ny + nm[8] * nz;
            float l = std::sqrt(wx * wx + wy * wy + wz * wz);
            float inv = l > 1e-12f ? 1.f / l : 0.f;
            v.nx = wx * inv;
            v.ny = wy * inv;
            v.nz = wz * inv;
            v.u = src[i + 6];
            v.v = src[i + 7];
            v.r = cr;
            v.g = cg;
            v.b = cb;
            v.a = ca;
            mergedVertices.push_back(v);
        }
        if (Mirrored(model))
            for (size_t i = start; i + 2 < mergedVertices.size(); i += 3) std::swap(mergedVertices[i + 1], mergedVertices[i + 2]);
    }

    // ---- per camera ----
    struct View {
        Mat4 vp;            // shrunk to the guard band when there is one
        Planes frustum;     // what the camera sees
        Planes clip;        // past which the driver must clip
        bool separateClipped;
        Vec3 camPos, right, up, fwd;
    };

    void DrawMerged(const View& v) {
        bool any = false;
        for (const auto& g : groups) any = any || !g.pieces.empty();
        if (!any) return;
        UseProgram(litBatch);
        Cull(1);
        for (const MergedGroup& g : groups) {
            if (g.pieces.empty()) continue;
            bool bound = false;
            auto draw = [&](GLint first, GLsizei count) {
                if (!count) return;
                if (!bound) {
                    BindTexture(g.texture, TexUse::Tiled);
                    if (curBatchLit != g.lit) {
                        glUniform1f(litBatchLoc.lit, g.lit);
                        curBatchLit = g.lit;
                    }
                    BindVao(g.vao);
                    bound = true;
                }
                glDrawArrays(GL_TRIANGLES, first, count);
                ++stats.drawCalls;
                stats.triangles += count / 3;
            };
            // Neighbouring meshes in view go as one draw; a mesh the driver must clip goes
            // alone, so that its clipping does not slow down the rest.
            GLint runFirst = 0;
            GLsizei runCount = 0;
            for (const Piece& p : g.pieces) {
                Planes::Side side = v.frustum.Classify(p.box);
                if (side == Planes::Outside) {
                    ++stats.culled;
                    continue;
                }
                if (v.separateClipped && v.clip.Classify(p.box) != Planes::Inside) {
                    draw(runFirst, runCount);
                    runCount = 0;
                    draw(p.first, p.count);
                    continue;
                }
                if (runCount && runFirst + runCount == p.first) {
                    runCount += p.count;
                } else {
                    draw(runFirst, runCount);
                    runFirst = p.first;
                    runCount = p.count;
                }
            }
            draw(runFirst, runCount);
        }
    }

    void CameraUniforms(const View& v) {
        float fog[4] = {look.fogColor.r, look.fogColor.g, look.fogColor.b, look.fogOn};
        for (auto [prog, loc] : {std::pair{&lit, &litLoc}, std::pair{&litBatch, &litBatchLoc}}) {
            UseProgram(*prog);
            glUniformMatrix4fv(loc->viewProj, 1, GL_FALSE, v.vp.m);
            glUniform3f(loc->camPos, v.camPos.x, v.camPos.y, v.camPos.z);
            glUniform1i(loc->lightCount, lighting.count);
            glUniform3fv(loc->lightDir, 4, lighting.dir);
            glUniform3fv(loc->lightColor, 4, lighting.color);
            glUniform3f(loc->ambient, lighting.ambient.x, lighting.ambient.y, lighting.ambient.z);
            glUniform4fv(loc->fogColor, 1, fog);
            glUniform2f(loc->fogRange, look.fogStart, look.fogEnd);
        }
        glUniform4f(litBatchLoc.color, 1, 1, 1, 1);
        UseProgram(picture);
        glUniformMatrix4fv(pictureLoc.viewProj, 1, GL_FALSE, v.vp.m);
        UseProgram(effect);
        glUniformMatrix4fv(effectLoc.viewProj, 1, GL_FALSE, v.vp.m);
        glUniform3f(effectLoc.camPos, v.camPos.x, v.camPos.y, v.camPos.z);
        glUniform4fv(effectLoc.fogColor, 1, fog);
        glUniform2f(effectLoc.fogRange, look.fogStart, look.fogEnd);
    }

    void DrawSky(const Camera& cam, float aspect, float guard) {
        Mat4 rot = Mat4::TRS({}, cam.object().rotation(), Vec3::One()).Inverse();
        Mat4 inv = (cam.ProjectionMatrix(aspect) * rot).Inverse();
        UseProgram(sky);
        glUniformMatrix4fv(skyLoc.invViewProj, 1, GL_FALSE, inv.m);
        glUniform2f(skyLoc.clipScale, 1.f / guard, 1.f / guard);
        glUniform3f(skyLoc.top, look.top.r, look.top.g, look.top.b);
        glUniform3f(skyLoc.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
        glUniform3f(skyLoc.bottom, look.bottom.r, look.bottom.g, look.bottom.b);
        glUniform3f(skyLoc.sunDir, look.sunDir.x, look.sunDir.y, look.sunDir.z);
        glUniform3f(skyLoc.sunColor, look.sunColor.r, look.sunColor.g, look.sunColor.b);
        glUniform1f(skyLoc.sunOn, look.sunOn);
        glUniform1f(skyLoc.cloudRot, look.cloudRot);
        glUniform1f(skyLoc.cloudCover, look.cloudCover);
        glUniform1f(skyLoc.cloudScale, look.cloudScale);
        glUniform3f(skyLoc.cloudColor, look.cloudColor.r, look.cloudColor.g, look.cloudColor.b);
        BindTexture(&clouds->texture(), TexUse::Tiled);
        BindVao(emptyVao);
        DepthWrite(false);
        SetBlend(Blend::Off);
        Cull(0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
    }

    void DrawItemNow(const DrawItem& it) {
        GpuMesh& g = Mesh(it.mesh);
        if (it.program == Program::Badge) {
            UseProgram(picture);
            glUniformMatrix4fv(pictureLoc.model, 1, GL_FALSE, it.model.m);
            glUniform4f(pictureLoc.color, it.color.r, it.color.g, it.color.b, it.color.a);
            glUniform1f(pictureLoc.gray, it.gray);
        } else {
            UseProgram(lit);
            glUniformMatrix4fv(litLoc.model, 1, GL_FALSE, it.model.m);
            glUniformMatrix3fv(litLoc.normalMat, 1, GL_FALSE, it.normal);
            glUniform4f(litLoc.color, it.color.r, it.color.g, it.color.b, it.color.a);
            glUniform1f(litLoc.lit, it.lit);
        }
        BindTexture(it.texture, it.use);
        BindVao(g.vao);
        // Pictures show from both sides; solids only from outside.
        Cull(it.mesh == &spriteQuad ? 0 : (it.mirrored ? 2 : 1));
        glDrawArrays(GL_TRIANGLES, 0, g.count);
        ++stats.drawCalls;
        stats.triangles += g.count / 3;
    }

    static EffectVertex V(Vec3 p, float u, float v, Color c) {
        return {p.x, p.y, p.z, u, v, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    }

    void BuildShadows(EffectBatch& b, const View& v) {
        for (const ShadowCaster& s : casters) {
            float h = s.size * 0.5f;
            const Vec3& p = s.position;
            if (v.frustum.Classify({{p.x - h, s.y, p.z - h}, {p.x + h, s.y, p.z + h}}) == Planes::Outside) {
                ++stats.culled;
                continue;
            }
            Color c{1, 1, 1, s.alpha};
            Quad q;
            q.v[0] = V({p.x - h, s.y, p.z - h}, 0, 0, c);
            q.v[1] = V({p.x + h, s.y, p.z - h}, 1, 0, c);
            q.v[2] = V({p.x + h, s.y, p.z + h}, 1, 1, c);
            q.v[3] = V({p.x - h, s.y, p.z + h}, 0, 1, c);
            b.quads.push_back(q);
            b.depth.push_back(Vec3::Dot(p - v.camPos, v.fwd));
        }
    }

    void BuildParticles(std::vector<EffectBatch>& batches, const View& view) {
        for (ParticleEffect* e : LiveList<ParticleEffect>::All()) {
            if (e->particles().empty() || !LiveList<ParticleEffect>::InWorld(*e, engine)) continue;
            const CpuTexture* tex = e->texture ? &e->texture->texture() : &dot->texture();
            Blend blend = e->additive ? Blend::Additive : Blend::Alpha;
            EffectBatch* b = nullptr;
            for (auto& x : batches)
                if (x.texture == tex && x.blend == blend) b = &x;
            if (!b) {
                batches.push_back({tex, blend, {}, {}});
                b = &batches.back();
            }
            const Mat4& toWorld = e->object().localToWorld();
            float scale = e->worldSpace ? 1.f : e->object().lossyScale().x;
            for (const auto& p : e->particles()) {
                float t = std::clamp(p.age / p.life, 0.f, 1.f);
                Vec3 c = e->worldSpace ? p.position : toWorld.MultiplyPoint3x4(p.position);
                float s = (e->size.x + (e->size.y - e->size.x) * t) * 0.5f * scale;
                Color col = Color::Lerp(e->colorStart, e->colorEnd, t);
                col = {col.r * p.tint.r, col.g * p.tint.g, col.b * p.tint.b, col.a * p.tint.a};
                float cr = std::cos(p.rotation * kDeg) * s, sr = std::sin(p.rotation * kDeg) * s;
                Vec3 ax = view.right * cr + view.up * sr, ay = view.up * cr - view.right * sr;
                Quad q;
                q.v[0] = V(c - ax - ay, 0, 0, col);
                q.v[1] = V(c + ax - ay, 1, 0, col);
                q.v[2] = V(c + ax + ay, 1, 1, col);
                q.v[3] = V(c - ax + ay, 0, 1, col);
                b->quads.push_back(q);
                b->depth.push_back(Vec3::Dot(c - view.camPos, view.fwd));
                ++stats.particles;
            }
        }
    }

    void BuildTrails(EffectBatch& b, const View& view) {
        double now = engine.time().time;
        for (TrailEffect* tr : LiveList<TrailEffect>::All()) {
            if (!LiveList<TrailEffect>::InWorld(*tr, engine)) continue;
            std::vector<TrailEffect::Point> pts = tr->points();
            Vec3 head = tr->object().position();
            if (pts.empty() || Vec3::Distance(pts.back().position, head) > 1e-4f) pts.push_back({head, now});
            if (pts.size() < 2) continue;
            size_t n = pts.size();
            std::vector<Vec3> side(n);
            std::vector<float> width(n);
            std::vector<Color> col(n);
            for (size_t i = 0; i < n; ++i) {
                Vec3 a = pts[i > 0 ? i - 1 : 0].position, c = pts[i + 1 < n ? i + 1 : n - 1].position;
                Vec3 tangent = (c - a).Normalized();
                Vec3 toCam = (view.camPos - pts[i].position).Normalized();
                side[i] = Vec3::Cross(tangent, toCam).Normalized();
                float t = std::clamp(static_cast<float>((now - pts[i].born) / std::max(0.001f, tr->time)), 0.f, 1.f);
                width[i] = (tr->width.x + (tr->width.y - tr->width.x) * t) * 0.5f;
                col[i] = Color::Lerp(tr->colorStart, tr->colorEnd, t);
            }
            for (size_t i = 0; i + 1 < n; ++i) {
                Vec3 p0 = pts[i].position, p1 = pts[i + 1].position;
                Quad q;
                q.v[0] = V(p0 - side[i] * width[i], 0, 0, col[i]);
                q.v[1] = V(p1 - side[i + 1] * width[i + 1], 1, 0, col[i + 1]);
                q.v[2] = V(p1 + side[i + 1] * width[i + 1], 1, 1, col[i + 1]);
                q.v[3] = V(p0 + side[i] * width[i], 0, 1, col[i]);
                b.quads.push_back(q);
                b.depth.push_back(Vec3::Dot((p0 + p1) * 0.5f - view.camPos, view.fwd));
            }
        }
    }

    // Sorts the see-through batches back to front and uploads every batch of the camera at once.
    void UploadEffects(std::vector<EffectBatch>& batches) {
        size_t total = 0;
        for (auto& b : batches) total += b.quads.size();
        if (!total) return;
        effectQuads.resize(total);
        size_t at = 0;
        std::vector<uint32_t> order;
        for (auto& b : batches) {
            b.first = at;
            if (b.blend == Blend::Alpha && b.quads.size() > 1) {
                order.resize(b.quads.size());
                for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
                std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return b.depth[x] > b.depth[y]; });
                for (uint32_t i : order) effectQuads[at++] = b.quads[i];
            } else {
                std::copy(b.quads.begin(), b.quads.end(), effectQuads.begin() + static_cast<std::ptrdiff_t>(at));
                at += b.quads.size();
            }
        }
        EnsureQuadIndices(total);
        BindVao(effectVao);
        effectVbo.Upload(GL_ARRAY_BUFFER, effectQuads.data(), total * sizeof(Quad));
    }

    void DrawEffects(const std::vector<EffectBatch>& batches, size_t from, size_t to) {
        bool any = false;
        for (size_t i = from; i < to; ++i) any = any || !batches[i].quads.empty();
        if (!any) return;
        UseProgram(effect);
        BindVao(effectVao);
        DepthWrite(false);
        Cull(0);
        for (size_t i = from; i < to; ++i) {
            const EffectBatch& b = batches[i];
            if (b.quads.empty()) continue;
            SetBlend(b.blend);
            glUniform1f(effectLoc.additive, b.blend == Blend::Additive ? 1.f : 0.f);
            BindTexture(b.texture, TexUse::Picture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads.size() * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(b.first * 6 * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.quads.size() * 2);
        }
    }

    // 3 where the driver clips slowly and the viewport may be that large; else 1.
    float GuardBand(int w, int h) {
        if (!software || !guardWorks || 3 * w > maxViewport[0] || 3 * h > maxViewport[1]) return 1;
        return 3;
    }

    void SetViewport(int w, int h, float guard) {
        if (guard <= 1) {
            glViewport(0, 0, w, h);
            return;
        }
        glViewport(-w, -h, 3 * w, 3 * h);
        if (!guardChecked) {
            // Some drivers keep the viewport's corner on the screen: then go without.
            guardChecked = true;
            GLint got[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, got);
            if (got[0] != -w || got[1] != -h || got[2] != 3 * w || got[3] != 3 * h) {
                guardWorks = false;
                glViewport(0, 0, w, h);
            }
        }
    }

    void DrawCamera(const Camera& cam, int w, int h, bool first) {
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Mat4 vp = cam.ViewProjection(w, h);
        float guard = GuardBand(w, h);
        SetViewport(w, h, guard);
        if (guard > 1 && !guardWorks) guard = 1;
        Mat4 shrunk = vp;
        for (int c = 0; c < 4; ++c) {
            shrunk.at(0, c) /= guard;
            shrunk.at(1, c) /= guard;
        }
        Quat rot = cam.object().rotation();
        View v{shrunk, Planes(vp), Planes(shrunk), software,
               cam.object().position(), rot * Vec3::Right(), rot * Vec3::Up(), rot * Vec3::Forward()};
        ++stats.cameras;

        DepthWrite(true);
        switch (cam.clearMode) {
            case Camera::ClearMode::Sky:
                // The sky goes in after the opaque world, where nothing covers it.
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case Camera::ClearMode::SolidColor:
                glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case Camera::ClearMode::DepthOnly:
                if (first) {
                    glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                } else {
                    glClear(GL_DEPTH_BUFFER_BIT);
                }
                break;
        }
        CameraUniforms(v);

        DepthWrite(true);
        SetBlend(Blend::Off);
        DrawMerged(v);
        for (const DrawItem& it : opaque) {
            if (v.frustum.Classify(it.box) == Planes::Outside) {
                ++stats.culled;
                continue;
            }
            DrawItemNow(it);
        }
        if (cam.clearMode == Camera::ClearMode::Sky) DrawSky(cam, aspect, guard);

        // Shadows, particles and trails of this camera go up in one upload: batch 0 is the shadows.
        std::vector<EffectBatch> batches;
        batches.push_back({&shadow, Blend::Alpha, {}, {}});
        BuildShadows(batches[0], v);
        BuildParticles(batches, v);
        batches.push_back({&strip->texture(), Blend::Alpha, {}, {}});
        BuildTrails(batches.back(), v);
        UploadEffects(batches);

        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -1);
        DrawEffects(batches, 0, 1);
        glDisable(GL_POLYGON_OFFSET_FILL);

        // See-through surfaces, farthest first; pictures keep depth so effects behind them hide.
        std::vector<std::pair<float, const DrawItem*>> order;
        for (const DrawItem& it : see) {
            if (v.frustum.Classify(it.box) == Planes::Outside) {
                ++stats.culled;
                continue;
            }
            order.push_back({Vec3::Dot(it.centre - v.camPos, v.fwd), &it});
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        SetBlend(Blend::Alpha);
        for (const auto& [depth, it] : order) {
            DepthWrite(it->mesh == &spriteQuad);
            DrawItemNow(*it);
        }

        DrawEffects(batches, 1, batches.size());
        DepthWrite(true);
        SetBlend(Blend::Off);
    }

    void DrawInterface(int w, int h) {
        const UiDrawList* list = nullptr;
        if (interfaceSource) list = interfaceSource();
        else if (auto* sys = engine.system<InterfaceSystem>()) list = &sys->drawList();
        if (!list || list->batches.empty() || list->indices.empty()) return;
        glDisable(GL_DEPTH_TEST);
        DepthWrite(false);
        SetBlend(Blend::Alpha);
        Cull(0);
        UseProgram(ui);
        glUniform2f(uiScreen, static_cast<float>(w), static_cast<float>(h));
        BindVao(uiVao);
        uiVbo.Upload(GL_ARRAY_BUFFER, list->vertices.data(), list->vertices.size() * sizeof(UiVertex));
        uiIbo.Upload(GL_ELEMENT_ARRAY_BUFFER, list->indices.data(), list->indices.size() * sizeof(uint32_t));
        // Neighbouring batches of one texture go as one draw.
        const UiBatch* run = nullptr;
        uint32_t runCount = 0;
        auto flush = [&]() {
            if (!run || !runCount) return;
            BindTexture(run->texture, TexUse::Interface);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(runCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(run->firstIndex) * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(runCount / 3);
        };
        for (const UiBatch& b : list->batches) {
            if (!b.indexCount || static_cast<size_t>(b.firstIndex) + b.indexCount > list->indices.size()) continue;
            if (run && run->texture == b.texture && run->firstIndex + runCount == b.firstIndex) {
                runCount += b.indexCount;
                continue;
            }
            flush();
            run = &b;
            runCount = b.indexCount;
        }
        flush();
        glEnable(GL_DEPTH_TEST);
        DepthWrite(true);
    }

    // ---- edge smoothing ----
    void FreeSceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteTextures(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneW = sceneH = 0;
    }

    bool SceneTarget(int w, int h) {
        if (sceneFbo && sceneW == w && sceneH == h) return true;
        FreeSceneTarget();
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        curTexture = sceneColor;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            engine.log().Warning("renderer: no framebuffer for edge smoothing; drawing without it");
            FreeSceneTarget();
            smoothingMode = EdgeSmoothing::Off;
            return false;
        }
        sceneW = w;
        sceneH = h;
        return true;
    }

    bool WantsSmoothing(GLint target) {
        if (smoothingMode == EdgeSmoothing::Off) return false;
        if (smoothingMode == EdgeSmoothing::On) return true;
        GLint samples = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glGetIntegerv(GL_SAMPLES, &samples);
        return samples < 2;
    }

    void DrawSmoothed(GLint target, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        DepthWrite(false);
        SetBlend(Blend::Off);
        Cull(0);
        UseProgram(smooth);
        glUniform2f(smoothTexel, 1.f / static_cast<float>(w), 1.f / static_cast<float>(h));
        glUniform1i(smoothSearch, 6);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        curTexture = sceneColor;
        BindVao(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
        glEnable(GL_DEPTH_TEST);
        stats.edgeSmoothing = true;
    }

    void Frame() {
        stats = {};
        if (!initialised) Init();
        if (!ok) return;
        int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        // The context may have been used by someone else since the last frame.
        curProgram = curVao = curTexture = 0;
        curBlend = Blend::Off;
        curDepthWrite = true;
        curBatchLit = -1;
        effectVbo.used = uiVbo.used = uiIbo.used = false;
        curCull = -1;
        Cull(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);

        auto cams = Camera::InDrawOrder(engine);
        // A camera that clears to the sky or a colour hides all below it: skip their work.
        size_t start = 0;
        for (size_t i = 0; i < cams.size(); ++i)
            if (cams[i]->clearMode != Camera::ClearMode::DepthOnly) start = i;
        bool smoothing = !cams.empty() && WantsSmoothing(target) && SceneTarget(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(smoothing ? sceneFbo : target));
        if (cams.empty()) {
            glViewport(0, 0, w, h);
            glClearColor(look.horizon.r, look.horizon.g, look.horizon.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            GatherLighting();
            GatherDrawables();
            for (size_t i = start; i < cams.size(); ++i) DrawCamera(*cams[i], w, h, i == start);
            if (smoothing) DrawSmoothed(target, w, h);
        }
        glViewport(0, 0, w, h);
        DrawInterface(w, h);
        BindVao(0);
        glUseProgram(0);
    }
};

Renderer::Renderer(Engine& engine, bool desktopGl) : impl_(std::make_unique<Impl>(engine, desktopGl)) {}
Renderer::~Renderer() = default;

void Renderer::Render() { impl_->Frame(); }
const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::ready() const {
    if (!impl_->initialised) impl_->Init();
    return impl_->ok;
}
const std::string& Renderer::error() const { return impl_->error; }
void Renderer::SetInterfaceSource(std::function<const UiDrawList*()> source) { impl_->interfaceSource = std::move(source); }
void Renderer::SetEdgeSmoothing(EdgeSmoothing mode) {
    smoothing_ = mode;
    impl_->smoothingMode = mode;
}

void Renderer::ContextRestored() {
    auto fresh = std::make_unique<Impl>(impl_->engine, impl_->desktop);
    fresh->interfaceSource = std::move(impl_->interfaceSource);
    // A framebuffer refused by the lost context says nothing of the new one.
    fresh->smoothingMode = smoothing_;
    // The old names belong to the lost context: nothing to delete.
    impl_->initialised = false;
    impl_ = std::move(fresh);
}

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace platform
