/*
 * Gives the engine SDL2 without linking to it: the C functions at the bottom carry SDL's own
 * names, and each passes its arguments to the namesake it fetched through Symbol. Symbol loads the
 * library under a once-flag, so no set-up call is needed and whichever forwarder runs first pays
 * for the loading. Failures go into one shared record that keeps the first reason, and
 * SDL_GetError looks there before asking SDL.
 */
#include "platform/window/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {

namespace {

// `handle` is written inside the once-call and read after it, which needs no lock. `error` is
// written under `errorLock`; readers go by `failed` instead of locking.
struct Loaded {
    void* handle = nullptr;
    std::mutex errorLock;
    std::string error;
    std::atomic<bool> failed{false};
};

Loaded& Library() {
    static Loaded l;
    return l;
}

void Fail(Loaded& l, std::string why) {
    // Two threads may fail on different names at once. Testing and setting under one lock lets a
    // single one write `error`, so a pointer already handed out by Error stays good.
    std::lock_guard<std::mutex> lock(l.errorLock);
    if (l.failed.load()) return;  // the first reason is the one worth telling
    l.error = std::move(why);
    l.failed.store(true);
}

}  // namespace

void* SdlLibrary::Symbol(const char* name) {
    static std::once_flag once;
    Loaded& l = Library();
    // The window and the sound card open on threads of their own, maybe both at once.
    std::call_once(once, [&] {
        const char* chosen = std::getenv("BADGETRAIL_SDL2");
        // A variable that is set but empty counts as unset.
        const char* file = chosen && *chosen ? chosen : "libSDL2-2.0.so.0";
        // RTLD_NOW makes an unresolved symbol fail here, with a reason, and not in some later
        // call. RTLD_LOCAL keeps SDL's names out of the global scope, where they would meet the
        // forwarders of the same names.
        l.handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            // dlerror may return null, which must not be appended to a string, and reading it
            // clears the message, hence one call kept in `why`.
            const char* why = dlerror();
            Fail(l, std::string("cannot load SDL2 (") + file + "): " + (why ? why : "unknown reason"));
        }
    });
    // A failed opening is final: the once-call has run, so later calls end here with the first
    // reason still in place.
    if (!l.handle) return nullptr;
    void* f = dlsym(l.handle, name);
    if (!f) Fail(l, std::string("the SDL2 library has no ") + name);
    return f;
}

const char* SdlLibrary::Error() {
    Loaded& l = Library();
    // Written once, before `failed` is set, and never again.
    return l.failed.load() ? l.error.c_str() : nullptr;
}

}  // namespace platform

using platform::SdlLibrary;

// Each function looks its real one up once (a function-local static is made once, whatever
// the threads) and answers as SDL does on failure when there is none.
#define BT_SDL_FORWARD(ret, name, params, args, failed)                                    \
    extern "C" ret SDLCALL name params {                                                   \
        static const auto real = reinterpret_cast<decltype(&name)>(SdlLibrary::Symbol(#name)); \
        if (!real) return failed;                                                           \
        return real args;                                                                   \
    }

// The last argument is what a caller gets when the real function is missing: -1 for an error code,
// 0 for no event or no audio device, and nothing for void functions, where the macro's return
// stands alone.
BT_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
BT_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
BT_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
BT_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
BT_SDL_FORWARD(const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)

BT_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
               (title, x, y, w, h, flags), nullptr)
BT_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window), )
BT_SDL_FORWARD(void, SDL_ShowWindow, (SDL_Window * window), (window), )
BT_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
BT_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
BT_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
BT_SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)

BT_SDL_FORWARD(void, SDL_GL_ResetAttributes, (void), (), )
BT_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
BT_SDL_FORWARD(int, SDL_GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value), -1)
BT_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
BT_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), )
BT_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
BT_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
BT_SDL_FORWARD(SDL_GLContext, SDL_GL_GetCurrentContext, (void), (), nullptr)
BT_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window), )
BT_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), )

BT_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
               (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                int allowed_changes),
               (device, iscapture, desired, obtained, allowed_changes), 0)
BT_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), )
BT_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), )

// Our own reason first: without the library there is no SDL to ask.
extern "C" const char* SDLCALL SDL_GetError(void) {
    if (const char* why = SdlLibrary::Error()) return why;
    static const auto real = reinterpret_cast<decltype(&SDL_GetError)>(SdlLibrary::Symbol("SDL_GetError"));
    return real ? real() : "";
}
