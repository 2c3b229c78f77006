#include "platform/window/GlDriverPreload.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#endif

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace platform {

GlDriverPreload::GlDriverPreload() {
#ifndef __EMSCRIPTEN__
    thread_ = std::thread([this] {
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!ext || !std::strstr(ext, "EGL_MESA_platform_surfaceless")) return;
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) display_ = d;
    });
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
