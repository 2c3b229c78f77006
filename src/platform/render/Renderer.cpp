#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/Engine.h"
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
    bool transparent;
    Vec3 centre;
    const void* owner;
    uint64_t version;
    bool still;     // has not moved for a while: may join the merged meshes
    bool mirrored;  // a negative scale turns the faces inside out
};

bool Mirrored(const Mat4& m) {
    float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0;
}

struct Quad {
    EffectVertex v[4];
};

// A vertex of the merged still meshes: in world space, with its object's colour.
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

// What the merged meshes were built from; equal means the uploaded copy still holds.
struct MergeKey {
    const void* owner;
    uint64_t version;
    uint32_t color;
    const MeshData* mesh;
    const CpuTexture* texture;
    float lit;
    bool operator==(const MergeKey&) const = default;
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

}  // namespace

struct Renderer::Impl {
    Engine& engine;
    bool desktop;
    bool initialised = false;
    bool ok = false;
    std::string error;
    RenderStats stats;
    std::function<const UiDrawList*()> interfaceSource;

    ShaderProgram lit, litBatch, badge, effect, sky, ui;
    struct LitLocs {
        GLint viewProj, model, normalMat, color, lit, camPos, lightCount, lightDir, lightColor, ambient, fogColor, fogRange, gray, tex;
    } litLoc{}, litBatchLoc{}, badgeLoc{};
    struct EffectLocs {
        GLint viewProj, camPos, fogColor, fogRange, additive, tex;
    } effectLoc{};
    struct SkyLocs {
        GLint invViewProj, top, horizon, bottom, sunDir, sunColor, sunOn, clouds, cloudRot, cloudCover, cloudScale, cloudColor;
    } skyLoc{};
    GLint uiScreen = -1, uiTex = -1;

    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
        int w = 0, h = 0;
    };
    std::unordered_map<const CpuTexture*, GpuTexture> textures;

    GLuint emptyVao = 0;
    GLuint effectVao = 0, quadIbo = 0;
    StreamBuffer effectVbo;
    size_t quadIboCapacity = 0;
    GLuint uiVao = 0;
    StreamBuffer uiVbo, uiIbo;
    GLuint batchVao = 0, batchVbo = 0;
    std::vector<MergeKey> mergedKeys;
    struct Track {
        uint64_t version;
        int quiet;
    };
    std::unordered_map<const void*, Track> tracks;
    // Opaque meshes of the standard shader, merged per texture and lighting: one draw each.
    struct MergedGroup {
        const CpuTexture* texture;
        float lit;
        GLint first;
        GLsizei count;
    };
    std::vector<MergedGroup> merged;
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

    // Frame data gathered once and shared by the cameras.
    std::vector<DrawItem> opaque, see;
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
        GLuint vaos[4] = {emptyVao, effectVao, uiVao, batchVao};
        glDeleteVertexArrays(4, vaos);
        GLuint bufs[5] = {effectVbo.id, quadIbo, uiVbo.id, uiIbo.id, batchVbo};
        glDeleteBuffers(5, bufs);
    }

    bool Init() {
        initialised = true;
        std::string err;
        if (!lit.Build("lit", shaders::kMeshVertex, shaders::kLitFragment, desktop, err) ||
            !litBatch.Build("merged", shaders::kBatchVertex, shaders::kLitFragment, desktop, err) ||
            !badge.Build("badge", shaders::kMeshVertex, shaders::kBadgeFragment, desktop, err) ||
            !effect.Build("effect", shaders::kEffectVertex, shaders::kEffectFragment, desktop, err) ||
            !sky.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, desktop, err) ||
            !ui.Build("interface", shaders::kInterfaceVertex, shaders::kInterfaceFragment, desktop, err)) {
            error = err;
            engine.log().Error("renderer: " + err);
            return false;
        }
        for (auto [prog, loc] : {std::pair{&lit, &litLoc}, std::pair{&litBatch, &litBatchLoc}, std::pair{&badge, &badgeLoc}}) {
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
            loc->gray = prog->Uniform("uGray");
            loc->tex = prog->Uniform("uTex");
        }
        effectLoc = {effect.Uniform("uViewProj"), effect.Uniform("uCamPos"), effect.Uniform("uFogColor"),
                     effect.Uniform("uFogRange"), effect.Uniform("uAdditive"), effect.Uniform("uTex")};
        skyLoc = {sky.Uniform("uInvViewProj"), sky.Uniform("uTop"),      sky.Uniform("uHorizon"),
                  sky.Uniform("uBottom"),      sky.Uniform("uSunDir"),   sky.Uniform("uSunColor"),
                  sky.Uniform("uSunOn"),       sky.Uniform("uClouds"),   sky.Uniform("uCloudRot"),
                  sky.Uniform("uCloudCover"),  sky.Uniform("uCloudScale"), sky.Uniform("uCloudColor")};
        uiScreen = ui.Uniform("uScreen");
        uiTex = ui.Uniform("uTex");
        for (ShaderProgram* p : {&lit, &litBatch, &badge, &effect, &sky, &ui}) {
            glUseProgram(p->id());
            GLint t = p->Uniform(p == &sky ? "uClouds" : "uTex");
            if (t >= 0) glUniform1i(t, 0);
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

        glGenVertexArrays(1, &batchVao);
        glGenBuffers(1, &batchVbo);
        glBindVertexArray(batchVao);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(32));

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
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (!fresh && g.w == t->width && g.h == t->height)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
            bool mips = use != TexUse::Interface && t->width > 1;
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            GLint wrap = use == TexUse::Tiled ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            g.version = t->version;
            g.w = t->width;
            g.h = t->height;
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
        std::unordered_map<const void*, Track> seen;
        for (MeshRenderer* r : LiveList<MeshRenderer>::InWorld(engine)) {
            DrawItem it;
            it.model = r->object().localToWorld();
            NormalMatrix(it.model, it.normal);
            const Material* m = r->material;
            Color mc = m ? m->color : Color{};
            it.color = {r->color.r * mc.r, r->color.g * mc.g, r->color.b * mc.b, r->color.a * mc.a};
            const TextureRecipe* tex = r->texture ? r->texture : (m ? m->texture : nullptr);
            it.texture = tex ? &tex->texture() : nullptr;
            it.use = TexUse::Tiled;
            it.mesh = &r->mesh();
            it.program = m && m->shader == Material::Shader::Badge ? Program::Badge : Program::Lit;
            it.lit = (r->lit && (!m || (m->lit && m->shader != Material::Shader::Unlit))) ? 1.f : 0.f;
            it.gray = m ? m->GetFloat("_GrayscaleAmount") : 0.f;
            it.transparent = r->transparent || (m && m->transparent) || it.color.a < 0.999f;
            it.centre = r->object().position();
            it.owner = r;
            it.mirrored = Mirrored(it.model);
            it.version = r->object().transformVersion();
            auto found = tracks.find(r);
            Track t = found == tracks.end() ? Track{it.version, kQuietFrames} : found->second;
            t.quiet = t.version == it.version ? std::min(t.quiet + 1, kQuietFrames) : 0;
            t.version = it.version;
            seen.emplace(r, t);
            it.still = t.quiet >= kQuietFrames;
            (it.transparent ? see : opaque).push_back(it);
            ++stats.meshes;
        }
        for (SpriteRenderer* s : LiveList<SpriteRenderer>::InWorld(engine)) {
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
            it.transparent = true;
            it.centre = s->object().position();
            it.owner = s;
            it.mirrored = false;
            it.version = 0;
            it.still = false;
            see.push_back(it);
        }
        tracks.swap(seen);
        // Opaque work in an order that changes the least state: program, texture, mesh.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.program != b.program) return a.program < b.program;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.lit != b.lit) return a.lit < b.lit;
            return a.mesh < b.mesh;
        });
        Merge();
    }

    // Puts the standard-shader opaque meshes into world space, grouped by texture and
    // lighting, so that each group is one draw for every camera.
    void Merge() {
        std::vector<DrawItem> rest;
        std::vector<const DrawItem*> still;
        std::vector<MergeKey> keys;
        for (const DrawItem& it : opaque) {
            if (it.program != Program::Lit || !it.still) { rest.push_back(it); continue; }
            still.push_back(&it);
            uint32_t c = static_cast<uint32_t>(Byte(it.color.r)) | static_cast<uint32_t>(Byte(it.color.g)) << 8 |
                         static_cast<uint32_t>(Byte(it.color.b)) << 16 | static_cast<uint32_t>(Byte(it.color.a)) << 24;
            keys.push_back({it.owner, it.version, c, it.mesh, it.texture, it.lit});
        }
        if (keys != mergedKeys) {
            // Something still has changed: build the merged copy anew (rare).
            merged.clear();
            mergedVertices.clear();
            for (const DrawItem* p : still) {
                const DrawItem& it = *p;
                if (merged.empty() || merged.back().texture != it.texture || merged.back().lit != it.lit)
                    merged.push_back({it.texture, it.lit, static_cast<GLint>(mergedVertices.size()), 0});
                AppendWorldVertices(it);
                merged.back().count = static_cast<GLsizei>(mergedVertices.size()) - merged.back().first;
            }
            mergedKeys = std::move(keys);
            if (!mergedVertices.empty()) {
                BindVao(batchVao);
                glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertices.size() * sizeof(BatchVertex)),
                             mergedVertices.data(), GL_STATIC_DRAW);
            }
            ++stats.mergeRebuilds;
        }
        opaque.swap(rest);
    }

    void AppendWorldVertices(const DrawItem& it) {
        const std::vector<float>& src = it.mesh->vertices;
        const float* m = it.model.m;
        const float* nm = it.normal;
        uint8_t cr = Byte(it.color.r), cg = Byte(it.color.g), cb = Byte(it.color.b), ca = Byte(it.color.a);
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
        if (it.mirrored)
            for (size_t i = start; i + 2 < mergedVertices.size(); i += 3) std::swap(mergedVertices[i + 1], mergedVertices[i + 2]);
    }

    void DrawMerged() {
        if (merged.empty()) return;
        UseProgram(litBatch);
        BindVao(batchVao);
        Cull(1);
        glUniform4f(litBatchLoc.color, 1, 1, 1, 1);
        for (const MergedGroup& g : merged) {
            BindTexture(g.texture, TexUse::Tiled);
            glUniform1f(litBatchLoc.lit, g.lit);
            glDrawArrays(GL_TRIANGLES, g.first, g.count);
            ++stats.drawCalls;
            stats.triangles += g.count / 3;
        }
    }

    // ---- per camera ----
    void CameraUniforms(const Mat4& vp, Vec3 camPos) {
        float fog[4] = {look.fogColor.r, look.fogColor.g, look.fogColor.b, look.fogOn};
        for (auto [prog, loc] : {std::pair{&lit, &litLoc}, std::pair{&litBatch, &litBatchLoc}, std::pair{&badge, &badgeLoc}}) {
            UseProgram(*prog);
            glUniformMatrix4fv(loc->viewProj, 1, GL_FALSE, vp.m);
            if (loc->camPos >= 0) glUniform3f(loc->camPos, camPos.x, camPos.y, camPos.z);
            if (loc->lightCount >= 0) {
                glUniform1i(loc->lightCount, lighting.count);
                glUniform3fv(loc->lightDir, 4, lighting.dir);
                glUniform3fv(loc->lightColor, 4, lighting.color);
                glUniform3f(loc->ambient, lighting.ambient.x, lighting.ambient.y, lighting.ambient.z);
                glUniform4fv(loc->fogColor, 1, fog);
                glUniform2f(loc->fogRange, look.fogStart, look.fogEnd);
            }
        }
        UseProgram(effect);
        glUniformMatrix4fv(effectLoc.viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(effectLoc.camPos, camPos.x, camPos.y, camPos.z);
        glUniform4fv(effectLoc.fogColor, 1, fog);
        glUniform2f(effectLoc.fogRange, look.fogStart, look.fogEnd);
    }

    void DrawSky(const Camera& cam, float aspect) {
        Mat4 rot = Mat4::TRS({}, cam.object().rotation(), Vec3::One()).Inverse();
        Mat4 inv = (cam.ProjectionMatrix(aspect) * rot).Inverse();
        UseProgram(sky);
        glUniformMatrix4fv(skyLoc.invViewProj, 1, GL_FALSE, inv.m);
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
        bool isBadge = it.program == Program::Badge;
        UseProgram(isBadge ? badge : lit);
        LitLocs& loc = isBadge ? badgeLoc : litLoc;
        BindTexture(it.texture, it.use);
        GpuMesh& g = Mesh(it.mesh);
        BindVao(g.vao);
        // Pictures show from both sides; solids only from outside.
        Cull(it.mesh == &spriteQuad ? 0 : (it.mirrored ? 2 : 1));
        glUniformMatrix4fv(loc.model, 1, GL_FALSE, it.model.m);
        if (loc.normalMat >= 0) glUniformMatrix3fv(loc.normalMat, 1, GL_FALSE, it.normal);
        glUniform4f(loc.color, it.color.r, it.color.g, it.color.b, it.color.a);
        if (loc.lit >= 0) glUniform1f(loc.lit, it.lit);
        if (loc.gray >= 0) glUniform1f(loc.gray, it.gray);
        glDrawArrays(GL_TRIANGLES, 0, g.count);
        ++stats.drawCalls;
        stats.triangles += g.count / 3;
    }

    static EffectVertex V(Vec3 p, float u, float v, Color c) {
        return {p.x, p.y, p.z, u, v, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    }

    void BuildShadows(EffectBatch& b, Vec3 camPos, Vec3 camFwd) {
        for (MeshRenderer* r : LiveList<MeshRenderer>::InWorld(engine)) {
            if (!r->castShadow) continue;
            Vec3 p = r->object().position();
            Vec3 sc = r->object().lossyScale();
            const MeshData& m = r->mesh();
            float wx = (m.boundsMax.x - m.boundsMin.x) * std::fabs(sc.x);
            float wz = (m.boundsMax.z - m.boundsMin.z) * std::fabs(sc.z);
            float d = r->shadowSize > 0 ? r->shadowSize : std::max(wx, wz) * 1.15f;
            float lift = p.y + m.boundsMin.y * std::fabs(sc.y) - r->shadowY;
            // Higher objects cast a fainter shadow.
            float alpha = 0.62f * std::clamp(1.f - std::max(0.f, lift) / (d * 2.5f + 0.5f), 0.25f, 1.f);
            float h = d * 0.5f;
            float y = r->shadowY + 0.015f;
            Color c{1, 1, 1, alpha};
            Quad q;
            q.v[0] = V({p.x - h, y, p.z - h}, 0, 0, c);
            q.v[1] = V({p.x + h, y, p.z - h}, 1, 0, c);
            q.v[2] = V({p.x + h, y, p.z + h}, 1, 1, c);
            q.v[3] = V({p.x - h, y, p.z + h}, 0, 1, c);
            b.quads.push_back(q);
            b.depth.push_back(Vec3::Dot(p - camPos, camFwd));
        }
    }

    void BuildParticles(std::vector<EffectBatch>& batches, Vec3 camPos, Vec3 right, Vec3 up, Vec3 fwd) {
        for (ParticleEffect* e : LiveList<ParticleEffect>::InWorld(engine)) {
            if (e->particles().empty()) continue;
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
                Vec3 ax = right * cr + up * sr, ay = up * cr - right * sr;
                Quad q;
                q.v[0] = V(c - ax - ay, 0, 0, col);
                q.v[1] = V(c + ax - ay, 1, 0, col);
                q.v[2] = V(c + ax + ay, 1, 1, col);
                q.v[3] = V(c - ax + ay, 0, 1, col);
                b->quads.push_back(q);
                b->depth.push_back(Vec3::Dot(c - camPos, fwd));
                ++stats.particles;
            }
        }
    }

    void BuildTrails(EffectBatch& b, Vec3 camPos, Vec3 fwd) {
        double now = engine.time().time;
        for (TrailEffect* tr : LiveList<TrailEffect>::InWorld(engine)) {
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
                Vec3 toCam = (camPos - pts[i].position).Normalized();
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
                b.depth.push_back(Vec3::Dot((p0 + p1) * 0.5f - camPos, fwd));
            }
        }
    }

    // Sorts the see-through batches back to front and uploads every batch of the camera at once.
    void UploadEffects(std::vector<EffectBatch>& batches) {
        size_t total = 0;
        for (auto& b : batches) {
            if (b.blend == Blend::Alpha && b.quads.size() > 1) {
                std::vector<size_t> order(b.quads.size());
                for (size_t i = 0; i < order.size(); ++i) order[i] = i;
                std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return b.depth[x] > b.depth[y]; });
                std::vector<Quad> sorted(order.size());
                for (size_t i = 0; i < order.size(); ++i) sorted[i] = b.quads[order[i]];
                b.quads.swap(sorted);
            }
            b.first = total;
            total += b.quads.size();
        }
        if (!total) return;
        EnsureQuadIndices(total);
        effectQuads.clear();
        effectQuads.reserve(total);
        for (auto& b : batches) effectQuads.insert(effectQuads.end(), b.quads.begin(), b.quads.end());
        BindVao(effectVao);
        effectVbo.Upload(GL_ARRAY_BUFFER, effectQuads.data(), effectQuads.size() * sizeof(Quad));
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

    void DrawCamera(const Camera& cam, int w, int h, bool first) {
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Mat4 vp = cam.ViewProjection(w, h);
        Vec3 camPos = cam.object().position();
        Quat rot = cam.object().rotation();
        Vec3 right = rot * Vec3::Right(), up = rot * Vec3::Up(), fwd = rot * Vec3::Forward();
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
        CameraUniforms(vp, camPos);

        DepthWrite(true);
        SetBlend(Blend::Off);
        DrawMerged();
        for (const DrawItem& it : opaque) DrawItemNow(it);
        if (cam.clearMode == Camera::ClearMode::Sky) DrawSky(cam, aspect);

        // Shadows, particles and trails of this camera go up in one upload: batch 0 is the shadows.
        std::vector<EffectBatch> batches;
        batches.push_back({&shadow, Blend::Alpha, {}, {}});
        BuildShadows(batches[0], camPos, fwd);
        BuildParticles(batches, camPos, right, up, fwd);
        batches.push_back({&strip->texture(), Blend::Alpha, {}, {}});
        BuildTrails(batches.back(), camPos, fwd);
        UploadEffects(batches);

        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -1);
        DrawEffects(batches, 0, 1);
        glDisable(GL_POLYGON_OFFSET_FILL);

        // See-through surfaces, farthest first; pictures keep depth so effects behind them hide.
        std::vector<const DrawItem*> order;
        for (const DrawItem& it : see) order.push_back(&it);
        std::stable_sort(order.begin(), order.end(), [&](const DrawItem* a, const DrawItem* b) {
            return Vec3::Dot(a->centre - camPos, fwd) > Vec3::Dot(b->centre - camPos, fwd);
        });
        SetBlend(Blend::Alpha);
        for (const DrawItem* it : order) {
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
        for (const UiBatch& b : list->batches) {
            if (!b.indexCount || static_cast<size_t>(b.firstIndex) + b.indexCount > list->indices.size()) continue;
            BindTexture(b.texture, TexUse::Interface);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.indexCount / 3);
        }
        glEnable(GL_DEPTH_TEST);
        DepthWrite(true);
    }

    void Frame() {
        stats = {};
        if (!initialised) Init();
        if (!ok) return;
        int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
        // The context may have been used by someone else since the last frame.
        curProgram = curVao = curTexture = 0;
        curBlend = Blend::Off;
        curDepthWrite = true;
        effectVbo.used = uiVbo.used = uiIbo.used = false;
        curCull = -1;
        Cull(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glViewport(0, 0, w, h);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);

        auto cams = Camera::InDrawOrder(engine);
        // A camera that clears to the sky or a colour hides all below it: skip their work.
        size_t start = 0;
        for (size_t i = 0; i < cams.size(); ++i)
            if (cams[i]->clearMode != Camera::ClearMode::DepthOnly) start = i;
        if (cams.empty()) {
            glClearColor(look.horizon.r, look.horizon.g, look.horizon.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            GatherLighting();
            GatherDrawables();
            for (size_t i = start; i < cams.size(); ++i) DrawCamera(*cams[i], w, h, i == start);
        }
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

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace platform
