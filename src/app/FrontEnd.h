#pragma once
#include <functional>
#include <string>

namespace platform {
class Engine;
class Input;
}

namespace app {

// What shows a run to a person, or renders it off screen: a window, or an off-screen
// surface for screenshots. Headless runs without screenshots have none.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Moves the platform's events into the input; false when the person closed the game.
    virtual bool PumpEvents(platform::Input& input) = 0;
    // Draws the frame and shows it.
    virtual void Present(platform::Engine& engine) = 0;
    // Seconds of wall-clock time for pacing a windowed run; never read by game logic.
    virtual double WallSeconds() = 0;
    // A paused window (minimised, in the background) stops game time.
    virtual bool paused() const { return false; }
    virtual bool WriteScreenshot(const std::string& file, std::string& error) = 0;
    // A new screen size in pixels, as when a phone turns; false with a reason when it cannot.
    virtual bool Resize(int width, int height, std::string& error) = 0;
    // What starting SDL's sound must wait for: a window being opened on another thread has
    // its video set up first, as SDL starts its parts one at a time. Empty when there is
    // nothing to wait for. It may be called on any thread, and after this front end is gone.
    virtual std::function<void()> BeforeSound() { return {}; }
    // Why the front end could not go on (a window made late that could not be opened); empty
    // while all is well.
    virtual std::string failure() const { return {}; }
};

}  // namespace app
