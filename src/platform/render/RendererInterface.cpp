// Renderer: The interface pass: the canvas's draw list over the finished picture.
#include "platform/render/RendererImpl.h"

namespace platform {

const UiDrawList* Renderer::Impl::InterfaceList() {
    if (interfaceSource) return interfaceSource();
    if (auto* sys = engine.system<InterfaceSystem>()) return &sys->drawList();
    return nullptr;
}

void Renderer::Impl::DrawInterface(int w, int h) {
    const UiDrawList* list = InterfaceList();
    if (!list || list->batches.empty() || list->indices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    DepthWrite(false);
    SetBlend(Blend::Alpha);
    Cull(0);
    // The world's batch program, unlit and without fog, gives vertex colour times texel, as an
    // interface wants: a software renderer then sets up these triangles with the routine it
    // made for the world's, rather than compiling one more in the first frame. The colour goes
    // flat, which is the same here, for every quad is one colour.
    UseProgram(litBatch);
    const Mat4 toClip = Mat4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
    glUniformMatrix4fv(litBatchLoc.viewProj, 1, GL_FALSE, toClip.m);
    BatchLit(0);
    glVertexAttrib3f(1, 0, 1, 0);  // any normal will do unlit, but one of some length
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

}  // namespace platform
