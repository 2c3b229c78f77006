/*
 * Opens the SDL window with its OpenGL context, turns SDL events into Input calls and Screen
 * sizes, and paces the frames it shows. Open tries several kinds of context and keeps the first
 * that works. The window's size in SDL units and its drawable size in pixels are kept side by
 * side: UpdateSize refreshes them, and PumpEvents uses them to hand on pointer positions in
 * drawable pixels, origin bottom left. Swap ends a frame and sleeps if it came too soon after the
 * last one.
 */
#include "platform/render/GameWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <thread>

#include "platform/render/Gl.h"
#include "platform/services/Input.h"
#include "platform/services/Screen.h"

namespace platform {

// Answers null with `error` set when video cannot start or no context can be made. On success the
// new context is current on the calling thread, which the glGetString calls below rely on.
std::unique_ptr<GameWindow> GameWindow::Open(const Options& o, std::string& error) {
    // One tap is one stroke: no mouse made up from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Failing here returns before a GameWindow exists, so the destructor does not quit subsystems
    // that never started. After this point each early return cleans up through the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // OpenGL ES 3.0 first (what phones and WebGL 2 have), then desktop 3.3 core; each with
    // multisampling first, then without.
    struct Try { int profile, major, minor, samples; bool desktop; };
    const Try tries[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 4, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0, false},
                         {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 4, true}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0, true}};
    std::string last;
    for (const Try& t : tries) {
        // SDL keeps attributes from one try to the next, so each starts from the defaults. They
        // must be set before SDL_CreateWindow, which picks the pixel format from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, t.samples ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, t.samples);
        SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!win) { last = SDL_GetError(); continue; }
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        // The window goes with its failed context: its pixel format was chosen for this try's
        // samples, and the next try needs a new one.
        if (!ctx) {
            last = SDL_GetError();
            SDL_DestroyWindow(win);
            continue;
        }
        // Set only once both exist, so a null window_ after the loop means that every try failed;
        // `last` then holds the reason of the latest failure.
        w->window_ = win;
        w->context_ = ctx;
        w->desktopGl_ = t.desktop;
        break;
    }
    if (!w->window_) {
        error = "cannot create an OpenGL ES 3.0 or OpenGL 3.3 context: " + last;
        return nullptr;
    }
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    // glGetString may answer null, and a std::string must not be built from null, hence the
    // fallback names.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description_ = std::string(version ? version : "unknown GL") + ", " + (renderer ? renderer : "unknown renderer") +
                      (w->vsync_ ? ", vsync" : ", paced by sleeping");
    // Without a Screen only the window's own sizes are filled; the Screen gets them at the first
    // PumpEvents.
    w->UpdateSize(nullptr);
    Uint32 wf = SDL_GetWindowFlags(static_cast<SDL_Window*>(w->window_));
    w->minimised_ = (wf & SDL_WINDOW_MINIMIZED) != 0;
    w->lastSwap_ = w->Seconds();
    return w;
}

// The context goes before the window it was made for, and both before the video subsystem. The
// null checks serve an Open that found no context.
GameWindow::~GameWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GameWindow::MakeCurrent() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)); }

// Counted from an arbitrary start, so only differences between two calls mean anything.
double GameWindow::Seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void GameWindow::UpdateSize(Screen* screen) {
    auto* win = static_cast<SDL_Window*>(window_);
    SDL_GetWindowSize(win, &winW_, &winH_);
    SDL_GL_GetDrawableSize(win, &drawW_, &drawH_);
    // A drawable without area leaves the Screen at its last usable size.
    if (screen && drawW_ > 0 && drawH_ > 0) {
        screen->width = drawW_;
        screen->height = drawH_;
    }
}

// Maps SDL's finger ids to small touch numbers. With touches 0 and 1 down, lifting 0 frees that
// number for the next finger while the other stays 1. Without `create`, an unknown finger answers
// -1.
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

// Answers false as soon as a quit event is met, leaving the events behind it unread.
bool GameWindow::PumpEvents(Input& input, Screen& screen) {
    UpdateSize(&screen);
    SDL_Event e;
    bool first = true;
    auto next = [&]() {
        // Only the first fetch of a call may block, for up to 100 ms; the rest of the queue is
        // then drained by polling.
        if (paused() && first) {
            first = false;
            // Costs next to nothing while in the background.
            return SDL_WaitEventTimeout(&e, 100) != 0;
        }
        return SDL_PollEvent(&e) != 0;
    };
    const float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.f;
    const float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.f;
    // SDL counts y downwards from the top, in window units. For an 800x600 window with a 1600x1200
    // drawable, (100, 50) becomes (200, 1100).
    auto mousePos = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(drawH_) - static_cast<float>(y) * sy};
    };
    // SDL gives finger positions as fractions of the window: (0.25, 0.25) on a 1600x1200 drawable
    // becomes (400, 900).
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
                    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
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
                // Erased after its number was used, so that the number is free for the next finger
                // down.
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
    // Where the swap does not wait for the display, wait here: 60 frames a second at most.
    const double frame = 1.0 / 60.0;
    double now = Seconds();
    // If the last swap was 6 ms ago, about 10.7 ms remain and the sleep takes 10.2: the half
    // millisecond held back allows for sleeps that run long. A remainder of 1 ms or less is not
    // slept at all.
    double wait = frame - (now - lastSwap_);
    if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.0005));
    lastSwap_ = std::max(Seconds(), lastSwap_ + frame * 0.5);
}

}  // namespace platform
