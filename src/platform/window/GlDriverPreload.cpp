#include "platform/window/GlDriverPreload.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>

#include "platform/render/Gl.h"
#include "platform/render/OffscreenSurface.h"
#endif

namespace platform {

#ifndef __EMSCRIPTEN__
namespace {

// Mesa builds its GLSL compiler's built-in functions at the first compile in the process, some
// 10 ms of the window's thread otherwise. One small shader compiled here has them made; they
// stay while a context that compiled lives, so the context is kept. Null when there is none.
void* CompileOnce(EGLDisplay d) {
    void* c = OffscreenSurface::CreateSurfacelessContext(d);
    if (c && eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(c))) {
        const char* source = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
        GLuint s = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        glDeleteShader(s);
        glFinish();
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return c;
}

}  // namespace
#endif

GlDriverPreload::GlDriverPreload() {
#ifndef __EMSCRIPTEN__
    thread_ = std::thread([this] {
        display_ = OffscreenSurface::OpenSurfacelessDisplay();
        if (display_) context_ = CompileOnce(static_cast<EGLDisplay>(display_));
    });
#endif
}

GlDriverPreload::~GlDriverPreload() {
#ifndef __EMSCRIPTEN__
    if (thread_.joinable()) thread_.join();
    if (context_) eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
    // The window's own display keeps the driver loaded.
    if (display_) eglTerminate(static_cast<EGLDisplay>(display_));
#endif
}

}  // namespace platform
