#pragma once
#include <thread>

namespace platform {

// Starts the GL driver on a thread of its own, through a display that needs no window, while
// SDL's video is still starting: the driver's libraries (a software renderer brings a whole
// compiler) are then loaded and linked by the time the window's context asks for them. Where
// there is no such display nothing happens. A first shader is compiled there too, so that
// the compiler's one-time set-up is done before the window's thread links its programs. The
// display and its context go when this does.
class GlDriverPreload {
public:
    GlDriverPreload();
    ~GlDriverPreload();
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

private:
    std::thread thread_;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace platform
