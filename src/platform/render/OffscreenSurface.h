#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An OpenGL ES 3.0 context with no window and no display: EGL on Mesa's surfaceless
// platform (llvmpipe when there is no GPU), drawing into a framebuffer of its own size.
// Falls back to a pbuffer on the default display.
class OffscreenSurface {
public:
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // Null with `error` set when no context can be had here. `samples` > 1 smooths edges by
    // multisampling; below 0 they are chosen for the renderer (AntialiasChoice).
    static std::unique_ptr<OffscreenSurface> Create(int width, int height, int samples, std::string& error);
    // An initialised EGL display on Mesa's surfaceless platform, or null where there is none.
    // The caller terminates it.
    static void* OpenSurfacelessDisplay();
    // An OpenGL ES 3.0 context on such a display, to be made current with no surface; null
    // where there is none. The caller destroys it.
    static void* CreateSurfacelessContext(void* display);

    int width() const { return width_; }
    int height() const { return height_; }
    void MakeCurrent();
    // Binds the framebuffer that frames draw into.
    void BindForDrawing();
    // That framebuffer's name (it changes with Resize).
    unsigned framebuffer() const { return fbo_; }
    // The finished frame, rows bottom to top.
    void Read(std::vector<uint8_t>& rgba);
    bool Resize(int width, int height, std::string& error);
    // Waits until the GPU has finished the frame (benchmarks measure whole frames).
    void Finish();
    const std::string& description() const { return description_; }
    // The samples per pixel frames are drawn with (0: none).
    int samples() const { return actualSamples_; }

private:
    OffscreenSurface() = default;
    bool MakeTargets(std::string& error);
    void FreeTargets();
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0, height_ = 0, samples_ = 0;
    int actualSamples_ = 0;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;        // what frames draw into (multisampled)
    unsigned resolveFbo_ = 0, resolveColor_ = 0;      // single-sampled copy for reading
    std::string description_;
};

}  // namespace platform
