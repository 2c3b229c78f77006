#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

class Engine;

// What the last frame cost the GPU driver, for benchmarks and tuning.
struct RenderStats {
    int drawCalls = 0;
    int programSwitches = 0;
    int textureBinds = 0;
    int textureUploads = 0;  // textures (re)sent to the GPU this frame
    int cameras = 0;
    int meshes = 0;
    int culled = 0;          // meshes, pictures and shadows outside every camera's view
    int particles = 0;
    int triangles = 0;
    int mergeRebuilds = 0;   // groups of still meshes merged anew this frame
    bool edgeSmoothing = false;  // the picture went through the edge-smoothing pass
};

// Draws the frame into the bound framebuffer at the engine's screen size: the cameras in
// depth order (sky, opaque meshes, blob shadows, sprites and see-through meshes back to
// front, particles, trails), then the interface on top. Needs a current GL context.
class Renderer : public EngineSystem {
public:
    // Auto smooths edges when the framebuffer drawn into has no multisampling.
    enum class EdgeSmoothing { Auto, On, Off };

    // `desktopGl`: the context is desktop OpenGL 3.3 core rather than OpenGL ES 3.0.
    explicit Renderer(Engine& engine, bool desktopGl = false);
    ~Renderer() override;

    void Render() override;
    const RenderStats& stats() const;
    // False when the shaders could not be built; error() says why.
    bool ready() const;
    const std::string& error() const;
    // Where the interface's draw list comes from; by default the interface system's.
    void SetInterfaceSource(std::function<const UiDrawList*()> source);
    void SetEdgeSmoothing(EdgeSmoothing mode);
    // The framebuffer every later frame draws into (0: the window's). Until this is said, the
    // one bound when a frame starts is asked of the driver, which makes a threaded driver wait.
    void DrawInto(unsigned framebuffer);
    // Forgets every GPU object after the context was lost and given back; the next frame makes
    // them again from the scene's data.
    void ContextRestored();
    // For a renderer made before its context: whether that context is desktop OpenGL 3.3 core
    // rather than OpenGL ES 3.0. Heeded only before the first frame.
    void SetDesktopGl(bool desktopGl);
    // The next frame's work that needs no context, done now, while the context is still being
    // made: what to draw, the still meshes merged, the interface's draw list. The frame itself
    // then only sends them. Safe with no context current.
    void PrepareAhead();

    // Reads the bound framebuffer, rows bottom to top, RGBA.
    static void ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    EdgeSmoothing smoothing_ = EdgeSmoothing::Auto;  // as asked, before any fallback
};

}  // namespace platform
