// The renderer's public face. Its private state is RendererImpl.h; its work is split by concept:
// RendererState.cpp (GL state and caches), RendererGather.cpp (drawables and batching),
// RendererEffects.cpp (shadows, particles, trails, edge smoothing), RendererInterface.cpp.
#include "platform/render/Renderer.h"

#include "platform/render/RendererImpl.h"

namespace platform {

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

void Renderer::DrawInto(unsigned framebuffer) {
    impl_->knownTarget = true;
    impl_->target = static_cast<GLint>(framebuffer);
}

void Renderer::ContextRestored() {
    auto fresh = std::make_unique<Impl>(impl_->engine, impl_->desktop);
    fresh->interfaceSource = std::move(impl_->interfaceSource);
    fresh->knownTarget = impl_->knownTarget;
    fresh->target = impl_->target;
    // A framebuffer refused by the lost context says nothing of the new one.
    fresh->smoothingMode = smoothing_;
    // The old names belong to the lost context: nothing to delete.
    impl_->initialised = false;
    impl_ = std::move(fresh);
}

void Renderer::SetDesktopGl(bool desktopGl) {
    if (!impl_->initialised) impl_->desktop = desktopGl;
}

void Renderer::PrepareAhead() { impl_->PrepareAhead(); }

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace platform
