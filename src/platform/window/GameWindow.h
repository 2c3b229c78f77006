#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class Input;
struct Screen;

// The game's window: SDL2 with an OpenGL ES 3.0 context (desktop GL 3.3 core where ES is
// missing), touch and mouse into the engine's input, high-DPI drawable sizes, and a pause
// while minimised or in the background.
class GameWindow {
public:
    struct Options {
        int width = 1280, height = 720;
        bool fullscreen = false;
        int samples = -1;   // per pixel; below 0 chosen for the renderer (AntialiasChoice)
        std::string title = "Badge Trail";
    };
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // May run on another thread than the one that uses the window afterwards: that one calls
    // MakeCurrent once this one has called ReleaseContext. `videoReady`, when given, is called
    // as soon as SDL's video is initialised (or failed to), before the window is made: from then
    // on other threads may initialise SDL's other parts.
    static std::unique_ptr<GameWindow> Open(const Options& options, std::string& error,
                                            const std::function<void()>& videoReady = {});
    // Whether SDL would drive X11 here: a window may then be opened on another thread.
    static bool OpensOnAnyThread();

    // Moves the events into `input` and keeps `screen` at the drawable size; false once the
    // person closes the window. While paused it waits for events instead of spinning.
    bool PumpEvents(Input& input, Screen& screen);
    bool paused() const { return minimised_ || !focused_ || contextLost_; }
    // True once after the browser gave back a lost context: every GPU object must be made again.
    bool TakeContextRestored() {
        bool r = contextRestored_;
        contextRestored_ = false;
        return r;
    }
    bool desktopGl() const { return desktopGl_; }
    void MakeCurrent();
    // Leaves the context free for another thread to make current.
    void ReleaseContext();
    // The SDL video driver in use ("x11", "wayland", ...).
    static std::string VideoDriver();
    // The context SDL has current on this thread, whichever API made it; null for none.
    static const void* CurrentContext();
    // Wall-clock seconds on the clock Seconds() uses, without a window.
    static double Now();
    // Shows the drawn frame, at most 60 a second.
    void Swap();
    double Seconds() const;
    int drawableWidth() const { return drawW_; }
    // The context's API, version and renderer, for the log.
    const std::string& description() const { return description_; }
    int drawableHeight() const { return drawH_; }

private:
    GameWindow() = default;
    void UpdateSize(Screen* screen);
    int FingerIndex(int64_t sdlFinger, bool create);
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool desktopGl_ = false;
    bool vsync_ = false;
    bool minimised_ = false, focused_ = true;
    bool contextLost_ = false, contextRestored_ = false;
    uint32_t hiddenAt_ = 0;       // when the page was hidden, in SDL's milliseconds
    double hiddenSeconds_ = 0;    // time the page spent hidden, left out of Seconds()
    int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
    double lastSwap_ = 0;
    std::map<int64_t, int> fingers_;   // SDL's finger ids to our small touch numbers
    std::string description_;
};

}  // namespace platform
