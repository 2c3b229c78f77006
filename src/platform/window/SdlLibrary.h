#pragma once

namespace platform {

// SDL2 opened when a window or a sound card is first wanted, so that a headless run never maps
// it and the forty-odd libraries it pulls in. SdlLibrary.cpp defines the SDL functions the
// engine calls; each finds the real one here on its first call. When the library cannot be
// opened, every call fails the way SDL reports a failure and SDL_GetError says why.
//
// The library is libSDL2-2.0.so.0, or the file named by BADGETRAIL_SDL2.
class SdlLibrary {
public:
    // The function `name` of the library, opened on the first call; null if it cannot be had.
    static void* Symbol(const char* name);
    // Why the library or one of its functions could not be had; null while all is well.
    static const char* Error();
};

}  // namespace platform
