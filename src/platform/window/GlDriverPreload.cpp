#include "platform/window/GlDriverPreload.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>

#include "platform/render/OffscreenSurface.h"
#endif

namespace platform {

GlDriverPreload::GlDriverPreload() {
#ifndef __EMSCRIPTEN__
    thread_ = std::thread([this] { display_ = OffscreenSurface::OpenSurfacelessDisplay(); });
#endif
}

GlDriverPreload::~GlDriverPreload() {
#ifndef __EMSCRIPTEN__
    if (thread_.joinable()) thread_.join();
    // The window's own display keeps the driver loaded.
    if (display_) eglTerminate(static_cast<EGLDisplay>(display_));
#endif
}

}  // namespace platform
