#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/services/Input.h"

namespace app {

// Scripted input: the same script, seed, size and frame rate replay a session exactly.
class InputScript {
public:
    // Finds where a named object is on screen; false when there is no such object.
    using Locator = std::function<bool(const std::string& name, platform::Vec2& out)>;

    // Answers false with "FILE:LINE: problem" for the first bad line.
    bool Parse(const std::string& text, const std::string& label, std::string& error);
    bool Load(const std::string& file, std::string& error);

    // Feeds this frame's events: called before each frame with the frame's game time.
    // Problems at run time (a name that is on no screen) go to `problems`.
    void Apply(double now, platform::Input& input, const Locator& locate);
    bool quitRequested() const { return quit_; }
    bool finished() const;  // every command has run and nothing is gliding
    double lastTime() const { return commands_.empty() ? 0 : commands_.back().at; }
    const std::vector<std::string>& problems() const { return problems_; }
    // A resize the script asked for in the last Apply, once; false when there is none.
    bool TakeResize(int& width, int& height);

private:
    struct Point {
        bool named = false;
        std::string name;
        platform::Vec2 pos;
    };
    struct Command {
        enum Kind { Down, Move, Up, Tap, Drag, MouseDown, MouseMove, MouseUp, Resize, Quit } kind;
        double at = 0;
        int line = 0;
        int finger = 0;  // the input's finger id: "finger 1" is 0
        int width = 0, height = 0;
        Point a, b;
        double over = 0;
    };
    struct Glide {
        bool active = false;
        platform::Vec2 from, to;
        double start = 0, length = 0;
        bool releaseAfter = false;
    };
    struct Pointer {
        platform::Vec2 pos;
        bool down = false;
        Glide glide;
        bool releaseNext = false;
    };
    static constexpr int kMouse = -1;
    static constexpr int kMaxFingers = 10;
    bool Resolve(const Point& p, const Command& c, const Locator& locate, platform::Vec2& out);
    Pointer& PointerFor(int id) { return id == kMouse ? mouse_ : fingers_[id]; }
    void Press(int id, platform::Vec2 p, platform::Input& in);
    void MoveTo(int id, platform::Vec2 p, platform::Input& in);
    void Release(int id, platform::Input& in);
    void StepGlide(int id, double now, platform::Input& in);

    std::string label_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    std::map<int, Pointer> fingers_;
    Pointer mouse_;
    bool quit_ = false;
    bool resizePending_ = false;
    int resizeWidth_ = 0, resizeHeight_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace app
