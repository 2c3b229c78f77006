#include "platform/window/GameWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "platform/render/AntialiasChoice.h"
#include "platform/render/Gl.h"
#include "platform/services/Input.h"
#include "platform/services/ScopedTimer.h"
#include "platform/services/Screen.h"

namespace platform {

namespace {

// OpenGL ES 3.0 first (what phones and WebGL 2 have), then desktop 3.3 core.
struct Api {
    int profile, major, minor;
    bool desktop;
};
constexpr Api kApis[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, false}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, true}};

// A hidden window with a context of the first API that works, with `samples` per pixel or,
// failing that, none.
bool MakeWindow(const GameWindow::Options& o, int samples, const Api* only, SDL_Window*& win, SDL_GLContext& ctx,
                const Api*& api, std::string& last) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (const Api& a : kApis) {
        if (only && only != &a) continue;
        const int counts[2] = {samples, 0};
        for (int k = 0; k < (samples > 1 ? 2 : 1); ++k) {
            const int s = counts[k];
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 1 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s > 1 ? s : 0);
            win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
            if (!win) {
                last = SDL_GetError();
                continue;
            }
            ctx = SDL_GL_CreateContext(win);
            if (ctx) {
                api = &a;
                return true;
            }
            last = SDL_GetError();
            SDL_DestroyWindow(win);
            win = nullptr;
        }
    }
    return false;
}

}  // namespace

bool GameWindow::OpensOnAnyThread() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // The display connection is then used by one thread at a time, handed over once the
    // window is made. Wayland and other systems want their windows on the main thread.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return x11 && *x11 && !(wayland && *wayland) && !(driver && *driver && std::string(driver) != "x11");
#else
    return false;
#endif
}

std::unique_ptr<GameWindow> GameWindow::Open(const Options& o, std::string& error, const std::function<void()>& videoReady) {
    // One tap is one stroke: no mouse made up from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // On X11, GLX rather than EGL: with a software renderer, Mesa's EGL sends every shown
    // frame to the X server through its socket, where GLX hands it over in shared memory.
    // That costs the map about a tenth of its frame rate, more than GLX's throwaway context
    // costs at start-up.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    std::optional<ScopedTimer> videoTimer(std::in_place, "start-up", "video");
    const bool videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    videoTimer.reset();
    if (!videoOk) error = std::string("cannot open a window: ") + SDL_GetError();
    if (videoReady) videoReady();
    if (!videoOk) return nullptr;
    std::unique_ptr<GameWindow> w(new GameWindow());
#ifdef __EMSCRIPTEN__
    // A page has one canvas, and a second context on it is never made: antialiasing is asked
    // of the first, for the renderer the page found out with a context of its own.
    const char* pageRenderer = std::getenv("BADGETRAIL_GL_RENDERER");
    int samples = AntialiasChoice::Samples(pageRenderer ? pageRenderer : "", o.samples);
#else
    // Without a forced count, the first window has no multisampling: that is what a software
    // renderer gets, and a GPU, once known, gets a second window with it.
    int samples = o.samples >= 0 ? o.samples : 0;
#endif
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    const Api* api = nullptr;
    std::string last;
    if (!MakeWindow(o, samples, nullptr, win, ctx, api, last)) {
        // An X server without GLX: EGL then.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (!MakeWindow(o, samples, nullptr, win, ctx, api, last)) {
            error = "cannot create an OpenGL ES 3.0 or OpenGL 3.3 context: " + last;
            return nullptr;
        }
    }
#ifndef __EMSCRIPTEN__
    if (o.samples < 0) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        int want = AntialiasChoice::Samples(renderer ? renderer : "", -1);
        SDL_Window* win2 = nullptr;
        SDL_GLContext ctx2 = nullptr;
        const Api* api2 = nullptr;
        std::string ignored;
        if (want > 1 && MakeWindow(o, want, api, win2, ctx2, api2, ignored)) {
            SDL_GL_DeleteContext(ctx);
            SDL_DestroyWindow(win);
            win = win2;
            ctx = ctx2;
            SDL_GL_MakeCurrent(win, ctx);
        }
    }
#endif
    w->window_ = win;
    w->context_ = ctx;
    w->desktopGl_ = api->desktop;
    SDL_ShowWindow(win);
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    int got = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description_ = std::string(version ? version : "unknown GL") + ", " + (renderer ? renderer : "unknown renderer") +
                      (got > 1 ? ", " + std::to_string(got) + "x multisampling" : ", no multisampling") +
                      (w->vsync_ ? ", vsync" : ", paced by sleeping");
    w->UpdateSize(nullptr);
    Uint32 wf = SDL_GetWindowFlags(static_cast<SDL_Window*>(w->window_));
    w->minimised_ = (wf & SDL_WINDOW_MINIMIZED) != 0;
    w->lastSwap_ = w->Seconds();
#ifdef __EMSCRIPTEN__
    // A lost context pauses the game until the browser gives it back; the renderer then
    // makes its GPU objects again.
    auto lost = [](int, const void*, void* self) -> EM_BOOL {
        static_cast<GameWindow*>(self)->contextLost_ = true;
        return EM_TRUE;  // the browser restores only a context whose loss was handled
    };
    auto restored = [](int, const void*, void* self) -> EM_BOOL {
        auto* gw = static_cast<GameWindow*>(self);
        gw->contextLost_ = false;
        gw->contextRestored_ = true;
        return EM_TRUE;
    };
    emscripten_set_webglcontextlost_callback("#canvas", w.get(), EM_FALSE, lost);
    emscripten_set_webglcontextrestored_callback("#canvas", w.get(), EM_FALSE, restored);
#endif
    return w;
}

GameWindow::~GameWindow() {
#ifdef __EMSCRIPTEN__
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, nullptr);
#endif
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GameWindow::MakeCurrent() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)); }

void GameWindow::ReleaseContext() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr); }

std::string GameWindow::VideoDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

const void* GameWindow::CurrentContext() { return SDL_GL_GetCurrentContext(); }

double GameWindow::Now() {
    // The standard clock rather than SDL's: the game asks before its window is there, and
    // SDL may still be loading on the window's thread then.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double GameWindow::Seconds() const { return Now() - hiddenSeconds_; }

void GameWindow::UpdateSize(Screen* screen) {
    auto* win = static_cast<SDL_Window*>(window_);
    SDL_GetWindowSize(win, &winW_, &winH_);
    SDL_GL_GetDrawableSize(win, &drawW_, &drawH_);
    if (screen && drawW_ > 0 && drawH_ > 0) {
        screen->width = drawW_;
        screen->height = drawH_;
    }
}

int GameWindow::FingerIndex(int64_t id, bool create) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest number not in use: the first finger down is touch 0.
    int n = 0;
    for (bool used = true; used; ++n) {
        used = false;
        for (auto& [k, v] : fingers_) used = used || v == n;
        if (!used) break;
    }
    fingers_[id] = n;
    return n;
}

bool GameWindow::PumpEvents(Input& input, Screen& screen) {
    UpdateSize(&screen);
#ifdef __EMSCRIPTEN__
    // The loss is known at once; its event comes later, and a frame drawn between would fail.
    if (!contextLost_ && emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) contextLost_ = true;
#endif
    SDL_Event e;
    bool first = true;
    auto next = [&]() {
#ifdef __EMSCRIPTEN__
        // The browser calls each frame; waiting here would stall the page.
        first = false;
#endif
        if (paused() && first) {
            first = false;
            // Costs next to nothing while in the background.
            return SDL_WaitEventTimeout(&e, 100) != 0;
        }
        return SDL_PollEvent(&e) != 0;
    };
    const float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.f;
    auto mousePos = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(drawH_) - static_cast<float>(y) * sy};
    };
    auto fingerPos = [&](float x, float y) {
        return Vec2{x * static_cast<float>(drawW_), (1.f - y) * static_cast<float>(drawH_)};
    };
    while (next()) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
#ifdef __EMSCRIPTEN__
                        // Both events wait for the first frame back (a hidden page gets none): the
                        // clock leaves out the time between them, so the game goes on without a jump.
                        if (minimised_ && hiddenAt_) hiddenSeconds_ += (e.window.timestamp - hiddenAt_) / 1000.0;
                        hiddenAt_ = 0;
#endif
                        minimised_ = false;
                        break;
#ifdef __EMSCRIPTEN__
                    // The page's visibility: a hidden tab pauses, a page without focus plays on.
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimised_ = true;
                        hiddenAt_ = e.window.timestamp;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: break;
#else
                    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
#endif
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: UpdateSize(&screen); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) input.MouseDown(mousePos(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) input.MouseUp(mousePos(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) input.MouseMove(mousePos(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN: input.FingerDown(FingerIndex(e.tfinger.fingerId, true), fingerPos(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERMOTION: {
                int i = FingerIndex(e.tfinger.fingerId, false);
                if (i >= 0) input.FingerMove(i, fingerPos(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                int i = FingerIndex(e.tfinger.fingerId, false);
                if (i >= 0) input.FingerUp(i, fingerPos(e.tfinger.x, e.tfinger.y));
                fingers_.erase(e.tfinger.fingerId);
                break;
            }
            default: break;
        }
    }
    return true;
}

void GameWindow::Swap() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
#ifndef __EMSCRIPTEN__
    // (In the browser the animation frame paces the page.)
    // Where the swap does not wait for the display, wait here: 60 frames a second at most.
    const double frame = 1.0 / 60.0;
    double now = Seconds();
    double wait = frame - (now - lastSwap_);
    if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.0005));
    lastSwap_ = std::max(Seconds(), lastSwap_ + frame * 0.5);
#endif
}

}  // namespace platform
