// Renderer: GL state and caches: programs, buffers, textures and meshes on the GPU, the frame's start.
#include <iterator>

#include "platform/render/RendererImpl.h"

namespace platform {

// Builds the GL objects the renderer draws with, keeps them between frames and runs each frame.
// Frame calls Init on the first frame and draws nothing unless Init got to its end and set ok.
// Meshes, quad indices and the smoothing target are made when first needed, then reused until they
// no longer fit. The methods share a record of what is bound (curVao, curTexture and others),
// which Frame resets before drawing; code that binds directly must update that record too.
bool Renderer::Impl::Init() {
    // Set before anything can fail: Frame tests this flag, so a failed build is logged once and
    // not tried again every frame.
    initialised = true;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    software = AntialiasChoice::SoftwareRenderer(renderer ? renderer : "");
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // Paired with kPrograms by index, so the order matters as much as the number. The assert
    // checks the number only: swapping two entries would still compile and give each the other's
    // shaders.
    ShaderProgram* const programs[] = {&lit, &litBatch, &picture, &effect, &sky, &smooth, &smoothMark};
    static_assert(std::size(programs) == std::size(shaders::kPrograms), "a program for each of the sources");
    std::string err;
    for (size_t i = 0; i < std::size(programs); ++i) {
        const shaders::ProgramSources& p = shaders::kPrograms[i];
        if (!programs[i]->Build(p.name, p.vertexLead, p.vertex, p.fragment, desktop, err)) {
            error = err;
            engine.log().Error("renderer: " + err);
            return false;
        }
    }
    // Both use the lit fragment shader, but the batch's vertex shader has no uModel, uNormalMat or
    // uColor. Those locations come back as -1, which glUniform calls ignore.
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
    smoothTexel = smooth.Uniform("uTexel");
    smoothSearch = smooth.Uniform("uSearch");
    // Every sampler reads texture unit 0, the unit Frame makes active. The value is stored in the
    // program, so setting it once is enough, but the program must be current while it is set.
    for (ShaderProgram* p : programs) {
        glUseProgram(p->id());
        for (const char* name : {"uTex", "uClouds", "uScene"}) {
            GLint t = p->Uniform(name);
            if (t >= 0) glUniform1i(t, 0);
        }
    }
    glUseProgram(0);

    // Has no attributes: a core context will not draw without a vertex array bound, even for
    // shaders that, like the sky's, make their corners from gl_VertexID.
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectVbo.id);
    glGenBuffers(1, &quadIbo);
    // The vertex array remembers which buffer each pointer was set from, so the buffer must be
    // bound before the pointers are set, and its id must stay the same afterwards.
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo.id);
    glEnableVertexAttribArray(0);
    // The offsets are written out by hand: three floats of position at 0, two of texture
    // coordinates at 12, four colour bytes at 20. Reordering EffectVertex means changing them.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), reinterpret_cast<void*>(20));
    // The index buffer binding belongs to the vertex array, so it is made while effectVao is still
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBindVertexArray(0);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo.id);
    glGenBuffers(1, &uiIbo.id);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo.id);
    glEnableVertexAttribArray(0);
    // Only x and y are given; the shader's vec3 position reads z as 0. Location 1 stays disabled,
    // so the constant normal from DrawInterface is used.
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
        // Row centres run from -1 to 1 across the ribbon. Row 0 gives v = -0.96875, so a is about
        // 0.06 and its root about 0.25: the outermost rows are faint, not clear.
        float v = (static_cast<float>(y) + 0.5f) / 32.f * 2.f - 1.f;
        float a = std::clamp(1.f - v * v, 0.f, 1.f);
        for (int x = 0; x < 4; ++x) s.rgba[static_cast<size_t>((y * 4 + x) * 4 + 3)] = Byte(std::sqrt(a));
    }
    // The texels were replaced after the recipe was made; UploadTexture records the version, so a
    // new number tells them from the earlier ones.
    ++s.version;
    shadow.width = shadow.height = 64;
    shadow.rgba.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distance from the centre, with 1 at the middle of each side. A corner texel lies at
            // about 1.39 and clamps to alpha 0.
            float dx = (static_cast<float>(x) + 0.5f) / 32.f - 1.f, dy = (static_cast<float>(y) + 0.5f) / 32.f - 1.f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.f - d, 0.f, 1.f);
            // Eases both ends of the fade: 0.5 stays 0.5, while 0.25 drops to about 0.16.
            a = a * a * (3 - 2 * a);
            uint8_t* p = &shadow.rgba[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = 20; p[1] = 24; p[2] = 40; p[3] = Byte(a);
        }
    shadow.version = 1;

    // The sprite quad: the unit square in XY, facing -Z, picture upright.
    float q[6][8] = {{-0.5f, -0.5f, 0, 0, 0, -1, 0, 0}, {0.5f, -0.5f, 0, 0, 0, -1, 1, 0}, {0.5f, 0.5f, 0, 0, 0, -1, 1, 1},
                     {-0.5f, -0.5f, 0, 0, 0, -1, 0, 0}, {0.5f, 0.5f, 0, 0, 0, -1, 1, 1},  {-0.5f, 0.5f, 0, 0, 0, -1, 0, 1}};
    // Eight floats a corner, as Mesh() reads them: position, normal, texture coordinates.
    for (auto& v : q) spriteQuad.vertices.insert(spriteQuad.vertices.end(), v, v + 8);
    spriteQuad.boundsMin = {-0.5f, -0.5f, 0};
    spriteQuad.boundsMax = {0.5f, 0.5f, 0};
    ok = true;
    return true;
}

// Sends the texels, and the smaller levels worked out here: the driver's own mipmapping
// runs a shader it must compile first, which costs more than the averaging.
void Renderer::Impl::UploadTexture(const CpuTexture& t, GpuTexture& g, bool mips) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With size and levels unchanged the storage is overwritten in place; otherwise it is
    // allocated anew and counted. The caller must have bound the texture already, as nothing here
    // does.
    bool sameSize = g.w == t.width && g.h == t.height && g.mips == mips;
    auto level = [&](int i, int w, int h, const uint8_t* px) {
        if (sameSize) glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else {
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
            MemoryCounters::AddUploaded(static_cast<size_t>(w) * h * 4);
        }
    };
    level(0, t.width, t.height, t.rgba.data());
    int levels = 1;
    if (mips) {
        int w = t.width, h = t.height;
        const std::vector<uint8_t>* src = &t.rgba;
        while (w > 1 || h > 1) {
            // The two scratch buffers take turns, so a level is never written over the one it is
            // read from: the first goes to mipA, the next to mipB, and so on.
            std::vector<uint8_t>& dst = src == &mipA ? mipB : mipA;
            int dw, dh;
            HalveTexels(*src, w, h, dst, dw, dh);
            level(levels++, dw, dh, dst.data());
            src = &dst;
            w = dw;
            h = dh;
        }
    }
    // Tells GL where the chain ends. Without it, a texture with missing levels counts as
    // incomplete under a mipmapping filter.
    if (!sameSize) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    g.w = t.width;
    g.h = t.height;
    g.mips = mips;
    g.version = t.version;
    ++stats.textureUploads;
}

// Keyed by address and built on first use, with a nonzero vao marking a finished entry. Later
// changes to the vertices at that address do not reach the GPU through here.
Renderer::Impl::GpuMesh& Renderer::Impl::Mesh(const MeshData* m) {
    GpuMesh& g = meshes[m];
    if (g.vao) return g;
    const IndexedMesh& im = Indexed(m);
    std::vector<float> unique;
    unique.reserve(im.unique.size() * MeshData::kFloatsPerVertex);
    // Copied in the order of im.unique, because im.indices count positions in this compact array,
    // not in m->vertices.
    for (uint32_t u : im.unique) {
        const float* f = m->vertices.data() + static_cast<size_t>(u) * MeshData::kFloatsPerVertex;
        unique.insert(unique.end(), f, f + MeshData::kFloatsPerVertex);
    }
    const size_t corners = im.indices.size();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    // Bound without BindVao, so the record is set by hand. The binding must also come before the
    // index buffer's, which would otherwise attach to whatever vertex array was bound.
    curVao = g.vao;
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(float)), unique.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners * sizeof(uint32_t)), im.indices.data(), GL_STATIC_DRAW);
    MemoryCounters::AddUploaded(unique.size() * sizeof(float) + corners * sizeof(uint32_t));
    const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    g.count = static_cast<GLsizei>(corners);
    // The highest vertex index. The max keeps an empty mesh at 0 instead of wrapping below it.
    g.last = static_cast<GLuint>(std::max<size_t>(im.unique.size(), 1) - 1);
    return g;
}

// The index pattern is the same for any quads, so the buffer only grows, at least doubling: from
// 0, a request for 1500 makes room for 2048.
void Renderer::Impl::EnsureQuadIndices(size_t quads) {
    if (quads <= quadIboCapacity) return;
    size_t cap = std::max<size_t>(1024, quadIboCapacity * 2);
    while (cap < quads) cap *= 2;
    std::vector<uint32_t> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
        uint32_t b = static_cast<uint32_t>(q * 4);
        uint32_t* p = &idx[q * 6];
        // Two triangles sharing a diagonal, so a quad's four vertices must go round its outline.
        // Quad 1 gives 4, 5, 6 and 4, 6, 7.
        p[0] = b; p[1] = b + 1; p[2] = b + 2; p[3] = b; p[4] = b + 2; p[5] = b + 3;
    }
    // Binding the index buffer under another vertex array would replace that one's own indices.
    BindVao(effectVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    MemoryCounters::AddUploaded(idx.size() * sizeof(uint32_t));
    quadIboCapacity = cap;
}

void Renderer::Impl::FreeSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
}

// On true the framebuffer is bound only if it was just made, so the caller binds it itself. Any
// change of size rebuilds the whole target.
bool Renderer::Impl::SceneTarget(int w, int h) {
    if (sceneFbo && sceneW == w && sceneH == h) return true;
    FreeSceneTarget();
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    curTexture = sceneColor;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no smaller levels, so the filter must not ask for them; the smoothing shader
    // relies on linear blending between neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    MemoryCounters::AddUploaded(static_cast<size_t>(w) * h * 8);  // colour and depth
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine.log().Warning("renderer: no framebuffer for edge smoothing; drawing without it");
        FreeSceneTarget();
        // Changes the mode itself, not just the answer for this frame.
        smoothingMode = EdgeSmoothing::Off;
        return false;
    }
    sceneW = w;
    sceneH = h;
    return true;
}

void Renderer::Impl::Frame() {
    stats = {};
    if (!initialised) Init();
    if (!ok) return;
    // At least one pixel each way: a framebuffer with a zero-sized attachment is never complete.
    int w = std::max(1, engine.screen().width), h = std::max(1, engine.screen().height);
    GLint target = this->target;
    // Asked before SceneTarget can bind its own framebuffer, or the answer would be that one.
    if (!knownTarget) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // The context may have been used by someone else since the last frame.
    curProgram = curVao = curTexture = 0;
    curBlend = Blend::Off;
    curDepthWrite = true;
    curBatchLit = -1;
    effectVbo.used = uiVbo.used = uiIbo.used = false;
    // No real mode is -1, so the Cull(0) that follows cannot be mistaken for a repeat.
    curCull = -1;
    Cull(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // The sky is drawn at depth 1, the same as the cleared value; a strict less-than would reject
    // it.
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);

    auto cams = Camera::InDrawOrder(engine);
    // A camera that clears to the sky or a colour hides all below it: skip their work.
    size_t start = 0;
    // The last such camera wins: with sky, depth only, colour, depth only, start becomes 2. If all
    // are depth only it stays 0.
    for (size_t i = 0; i < cams.size(); ++i)
        if (cams[i]->clearMode != Camera::ClearMode::DepthOnly) start = i;
    bool smoothing = !cams.empty() && WantsSmoothing(target, w, h) && SceneTarget(w, h);
    // Bound in every case, since SceneTarget may have left another framebuffer bound, even when it
    // failed.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(smoothing ? sceneFbo : target));
    if (cams.empty()) {
        glViewport(0, 0, w, h);
        glClearColor(look.horizon.r, look.horizon.g, look.horizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Gathered once, before the loop, and shared by all the cameras drawn.
        GatherLighting();
        GatherDrawables();
        for (size_t i = start; i < cams.size(); ++i) DrawCamera(*cams[i], w, h, i == start);
        // Comes before the interface, which therefore is not smoothed.
        if (smoothing) DrawSmoothed(target, w, h);
    }
    // DrawInterface maps 0 to w and 0 to h onto the viewport, so it needs the full screen again
    // after the cameras.
    glViewport(0, 0, w, h);
    DrawInterface(w, h);
    BindVao(0);
    glUseProgram(0);
    // Hands the frame's last commands to the driver now: a threaded driver starts on them
    // instead of leaving them for whoever waits on the frame next (the swap, a read).
    glFlush();
}

}  // namespace platform
