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

}  // namespace platform
