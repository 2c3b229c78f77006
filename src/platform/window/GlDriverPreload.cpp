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
EGLContext CompileOnce(EGLDisplay d) {
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return EGL_NO_CONTEXT;
    const EGLint configWanted[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(d, configWanted, &config, 1, &n) || n < 1) return EGL_NO_CONTEXT;
    const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, version);
    if (c == EGL_NO_CONTEXT) return c;
    if (eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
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
