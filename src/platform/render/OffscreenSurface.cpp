/*
 * Renders without a window: sets up an EGL display and an OpenGL ES 3.0 context, draws into a
 * framebuffer of its own and reads the pixels back. Create prefers Mesa's surfaceless platform and
 * otherwise uses the default display with a tiny pbuffer. The targets are renderbuffers,
 * multisampled if asked for, with a second framebuffer that Read resolves into. Making, freeing
 * and reading them needs this surface's context to be current; Create and Resize see to that
 * themselves, while BindForDrawing and Read leave it to the caller.
 */
#include "platform/render/OffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/render/AntialiasChoice.h"
#include "platform/render/Gl.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace platform {

namespace {

// Matches whole names in a space-separated list, so that a name which is only the beginning or the
// end of a longer one does not count. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    return false;
}

EGLDisplay OpenDisplay(bool& surfaceless) {
    surfaceless = false;
    // OpenSurfacelessDisplay has already initialised what it returns; the default display is
    // initialised below.
    if (EGLDisplay d = OffscreenSurface::OpenSurfacelessDisplay()) {
        surfaceless = true;
        return d;
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

// An OpenGL ES 3.0 context of a configuration with the surfaces `surfaceType` asks for (0 for
// none), and that configuration; EGL_NO_CONTEXT with `error` set when there is none.
EGLContext CreateEsContext(EGLDisplay d, EGLint surfaceType, EGLConfig& cfg, std::string& error) {
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL cannot provide OpenGL ES";
        return EGL_NO_CONTEXT;
    }
    // The surface type is a mask of what the configuration must support, so 0 demands nothing and
    // lets configurations without pbuffers through.
    const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(d, cfgAttr, &cfg, 1, &n) || n < 1) {
        error = "EGL has no OpenGL ES 3 configuration";
        return EGL_NO_CONTEXT;
    }
    const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(d, cfg, EGL_NO_CONTEXT, ctxAttr);
    if (ctx == EGL_NO_CONTEXT) error = "EGL cannot create an OpenGL ES 3.0 context";
    return ctx;
}

}  // namespace

// Answers null on failure and drops the reason. The context is not made current here, and
// destroying it is up to the caller.
void* OffscreenSurface::CreateSurfacelessContext(void* display) {
    EGLConfig cfg = nullptr;
    std::string ignored;
    EGLContext ctx = CreateEsContext(static_cast<EGLDisplay>(display), 0, cfg, ignored);
    return ctx == EGL_NO_CONTEXT ? nullptr : ctx;
}

void* OffscreenSurface::OpenSurfacelessDisplay() {
    // Asking with no display gives the client extensions, the ones known before a display is
    // opened. An EGL without them answers null, which HasExtension takes as an empty list.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) return nullptr;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return nullptr;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) ? d : nullptr;
}

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(int width, int height, int samples, std::string& error) {
    std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
    s->width_ = width;
    s->height_ = height;
    s->samples_ = samples;
    bool surfaceless = false;
    EGLDisplay d = OpenDisplay(surfaceless);
    if (d == EGL_NO_DISPLAY) {
        error = "no EGL display for off-screen rendering (is Mesa's EGL installed?)";
        return nullptr;
    }
    // Stored as soon as it is known, like the context and the surface below, so that an early
    // return lets the destructor release what was made so far.
    s->display_ = d;
    const char* ext = eglQueryString(d, EGL_EXTENSIONS);
    bool noSurface = HasExtension(ext, "EGL_KHR_surfaceless_context");
    // Going without a surface takes both the surfaceless display and the context extension; if
    // either is missing, a configuration with pbuffers is asked for.
    EGLint surfaceType = noSurface && surfaceless ? 0 : EGL_PBUFFER_BIT;
    EGLConfig cfg = nullptr;
    EGLContext ctx = CreateEsContext(d, surfaceType, cfg, error);
    if (ctx == EGL_NO_CONTEXT) return nullptr;
    s->context_ = ctx;
    EGLSurface surf = EGL_NO_SURFACE;
    if (!(noSurface && surfaceless)) {
        // The size hardly matters: drawing goes to the framebuffer from MakeTargets, and the
        // pbuffer only gives the context something to be current with.
        const EGLint pbAttr[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surf = eglCreatePbufferSurface(d, cfg, pbAttr);
        // A failed pbuffer is fatal only where the context needs a surface; otherwise
        // EGL_NO_SURFACE is used below.
        if (surf == EGL_NO_SURFACE && !noSurface) {
            error = "EGL can make neither a surfaceless context nor a pbuffer";
            return nullptr;
        }
    }
    s->surface_ = surf;
    if (!eglMakeCurrent(d, surf, surf, ctx)) {
        error = "EGL cannot make the off-screen context current";
        return nullptr;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    s->description_ = std::string(surfaceless ? "EGL surfaceless, " : "EGL pbuffer, ") + (renderer ? renderer : "unknown renderer");
    // A negative count leaves the choice to AntialiasChoice. It goes by the renderer's name, which
    // can be read only now that the context is current, and must be settled before MakeTargets.
    if (samples < 0) s->samples_ = AntialiasChoice::Samples(renderer ? renderer : "", -1);
    if (!s->MakeTargets(error)) return nullptr;
    s->description_ += s->actualSamples_ > 1 ? ", " + std::to_string(s->actualSamples_) + "x multisampling" : ", no multisampling";
    return s;
}

OffscreenSurface::~OffscreenSurface() {
    auto d = static_cast<EGLDisplay>(display_);
    if (d && context_) {
        // The framebuffers belong to this context, so it is made current to delete them. It is
        // then released, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(d, static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_), static_cast<EGLContext>(context_));
        FreeTargets();
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d, static_cast<EGLContext>(context_));
    }
    if (d && surface_) eglDestroySurface(d, static_cast<EGLSurface>(surface_));
    // The display stays initialised: EGL displays are shared by the whole process.
}

void OffscreenSurface::MakeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_),
                   static_cast<EGLContext>(context_));
}

bool OffscreenSurface::MakeTargets(std::string& error) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Counts of 0 and 1 both mean no multisampling. With a driver limit of 8, a request for 4
    // stays 4 and one for 16 becomes 8.
    int samples = samples_ > 1 ? std::min<int>(samples_, maxSamples) : 0;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    // The driver may round the count up to one it has.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &actualSamples_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth asks for the same count as colour, since a framebuffer whose attachments differ in
    // samples is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the off-screen framebuffer of " + std::to_string(width_) + "x" + std::to_string(height_) + " is incomplete";
        return false;
    }
    // glReadPixels cannot read a multisampled framebuffer, so a single-sampled colour target of
    // the same size and format is added. It has no depth, as only colour is copied to it.
    if (samples > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    }
    // Leaves the drawing target bound, not the resolve target bound just above.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void OffscreenSurface::FreeTargets() {
    GLuint fb[2] = {fbo_, resolveFbo_};
    GLuint rb[3] = {color_, depth_, resolveColor_};
    // GL ignores the name 0, so targets that were never made need no check.
    glDeleteFramebuffers(2, fb);
    glDeleteRenderbuffers(3, rb);
    // Zeroed so that a second call does nothing, and because Read takes a non-zero resolveFbo_ as
    // the sign of multisampling.
    fbo_ = resolveFbo_ = color_ = depth_ = resolveColor_ = 0;
}

// The contents are lost with the old targets. On false the new size is already stored but the
// targets cannot be drawn to.
bool OffscreenSurface::Resize(int width, int height, std::string& error) {
    MakeCurrent();
    FreeTargets();
    width_ = width;
    height_ = height;
    return MakeTargets(error);
}

void OffscreenSurface::BindForDrawing() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

// Fills `rgba` with four bytes a pixel, bottom row first as GL stores it; 640x480 gives 1,228,800
// bytes. The vector is resized to fit, so one buffer can serve many frames.
void OffscreenSurface::Read(std::vector<uint8_t>& rgba) {
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // The blit averages the samples of each pixel. From a multisampled source, ES 3.0 requires
        // both rectangles to be the same, so it cannot scale as well.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    }
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Binds the drawing target for both reading and drawing again, so the next frame does not land
    // in the resolve target.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Blocks until the GPU has carried out all commands given so far.
void OffscreenSurface::Finish() { glFinish(); }

}  // namespace platform
