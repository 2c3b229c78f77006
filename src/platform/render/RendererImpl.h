#pragma once
// Renderer's private state, shared by its parts (Renderer.cpp and Renderer*.cpp); not for use
// outside them.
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
#include "platform/render/RenderInternals.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/TrailEffect.h"
#include "platform/ui/InterfaceSystem.h"

namespace platform {

using namespace render_internal;

struct Renderer::Impl {
    Engine& engine;
    bool desktop;
    bool initialised = false;
    bool ok = false;
    std::string error;
    RenderStats stats;
    std::function<const UiDrawList*()> interfaceSource;
    EdgeSmoothing smoothingMode = EdgeSmoothing::Auto;
    // Where frames go, when the owner has said (DrawInto); else asked each frame.
    bool knownTarget = false;
    GLint target = 0;
    // The samples and depth of the framebuffer last asked about, at that size: asked again only
    // when either changes, as every question stops a threaded driver until it catches up.
    struct SamplesSeen {
        GLint target = -1;
        int w = 0, h = 0;
        GLint samples = 0;
        bool depth = false;  // the smoothing can mark its flat pixels in the target's depth
    } samplesSeen;

    // A software renderer (llvmpipe) clips every triangle of a draw the slow way as soon as one
    // vertex is off screen. A viewport three times the screen's size, with the projection
    // shrunk to match, gives it room to spare: the same pixels, hardly any clipping.
    bool software = false;
    bool guardWorks = true;
    bool guardChecked = false;
    GLint maxViewport[2] = {0, 0};

    ShaderProgram lit, litBatch, picture, effect, sky, smooth, smoothMark;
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
    GLint smoothTexel = -1, smoothSearch = -1;

    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;  // indices
        GLuint last = 0;    // the highest vertex they reach
    };
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    // Per mesh: drawn as it is, and with each triangle's last two corners swapped.
    std::unordered_map<const MeshData*, IndexedMesh> indexed[2];
    const IndexedMesh& Indexed(const MeshData* m, bool swapped = false) {
        auto [at, fresh] = indexed[swapped].try_emplace(m);
        if (fresh) at->second = IndexVertices(*m, swapped ? 1 : 2);
        return at->second;
    }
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
        const void* owner = nullptr;  // the mesh renderer followed; null for none yet, or forgotten
        uint64_t version = 0;
        int quiet = 0;
        uint64_t frame = 0;
    };
    // How long each mesh renderer has kept still, by its place in their live list: that order
    // changes only when renderers come or go, so a frame finds each one's by place, and looks
    // the last frame's up by renderer only where the places moved.
    std::vector<Track> tracks, lastTracks;
    std::unordered_map<const void*, size_t> lastTrackAt;
    uint64_t frameNumber = 0;

    // Still opaque meshes of the standard shader, merged per scene, texture and lighting, in the
    // world, one GL buffer per group so that a change rebuilds only its group. Each mesh keeps
    // its place (in the group's indices) and box so that what no camera sees is left out.
    struct Piece {
        Box box;
        GLint first;
        GLsizei count;
        GLuint lo, hi;  // the vertices its indices reach, so the driver need not look
    };
    struct MergedGroup {
        const CpuTexture* texture;
        float lit;
        const Scene* scene;
        std::vector<MergeKey> keys;
        std::vector<Piece> pieces;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<const StillItem*> items;  // this frame's, in gathering order
        // Merged and not sent yet: at most until the first frame after PrepareAhead.
        bool pending = false;
        std::vector<BatchVertex> pendingVertices;
        std::vector<uint32_t> pendingIndices;
    };
    std::vector<MergedGroup> groups;
    std::vector<MergeKey> mergeKeys;
    std::vector<std::pair<std::pair<int, int>, size_t>> mergeOrder;
    std::vector<BatchVertex> mergedVertices;
    std::vector<uint32_t> mergedIndices;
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
        for (auto& [k, m] : meshes) glDeleteBuffers(1, &m.ibo);
        for (auto& g : groups) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        GLuint vaos[3] = {emptyVao, effectVao, uiVao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[4] = {effectVbo.id, quadIbo, uiVbo.id, uiIbo.id};
        glDeleteBuffers(4, bufs);
        FreeSceneTarget();
    }

    bool Init();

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
    // The batch program's uLit, sent only when it changes.
    void BatchLit(float lit) {
        if (curBatchLit == lit) return;
        glUniform1f(litBatchLoc.lit, lit);
        curBatchLit = lit;
    }
    void DepthWrite(bool on) {
        if (curDepthWrite == on) return;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        curDepthWrite = on;
    }

    // Sends the texels, and the smaller levels worked out here: the driver's own mipmapping
    // runs a shader it must compile first, which costs more than the averaging.
    void UploadTexture(const CpuTexture& t, GpuTexture& g, bool mips);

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

    GpuMesh& Mesh(const MeshData* m);

    void EnsureQuadIndices(size_t quads);

    // ---- gathering ----
    void GatherLighting();

    void GatherDrawables();

    void AddShadowCaster(const MeshRenderer& r, const MeshData& m);

    // Brings the merged groups up to date with this frame's still meshes; a group is rebuilt
    // only when what it holds has changed.
    void Merge();

    void Rebuild(MergedGroup& g);

    void AppendWorldVertices(const StillItem& it, const Mat4& model);

    // Sends the merged vertices a group keeps, made by Rebuild in this frame or ahead of it.
    void Upload(MergedGroup& g);

    // Set while PrepareAhead runs: no GL call may be made.
    bool ahead = false;

    void PrepareAhead();

    // ---- per camera ----
    struct View {
        Mat4 vp;            // shrunk to the guard band when there is one
        Planes frustum;     // what the camera sees
        Planes clip;        // past which the driver must clip
        bool separateClipped;
        Vec3 camPos, right, up, fwd;
        const Scene* scene;  // a camera draws the scene it belongs to
        // For depth offsets done by hand: the view's projection before the guard band shrinks
        // it, half the screen in pixels, and B of window depth = A - B / distance along fwd.
        Mat4 unshrunk;
        float halfWidth, halfHeight, depthB;
        bool Shows(const Scene* s) const { return s == scene; }
    };

    void DrawMerged(const View& v);

    void CameraUniforms(const View& v);

    void DrawSky(const Camera& cam, float aspect, float guard);

    void DrawItemNow(const DrawItem& it);

    static EffectVertex V(Vec3 p, float u, float v, Color c) {
        return {p.x, p.y, p.z, u, v, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    }

    static void PullTowardsCamera(Quad& q, const View& v);
    void BuildShadows(EffectBatch& b, const View& v);

    void BuildParticles(std::vector<EffectBatch>& batches, const View& view);

    void BuildTrails(EffectBatch& b, const View& view);

    // Sorts the see-through batches back to front and uploads every batch of the camera at once.
    void UploadEffects(std::vector<EffectBatch>& batches);

    void DrawEffects(const std::vector<EffectBatch>& batches, size_t from, size_t to);
    void DrawShadows(const EffectBatch& b);
    // One batch's quads, with its blending and texture, in the program and state set before.
    void DrawQuads(const EffectBatch& b);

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

    void DrawCamera(const Camera& cam, int w, int h, bool first);

    void DrawInterface(int w, int h);

    // The interface's draw list for this frame, from the source set or the interface system.
    const UiDrawList* InterfaceList();

    // ---- edge smoothing ----
    void FreeSceneTarget();

    bool SceneTarget(int w, int h);

    bool WantsSmoothing(GLint target, int w, int h);

    void DrawSmoothed(GLint target, int w, int h);

    void Frame();
};

}  // namespace platform
