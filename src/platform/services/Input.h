#pragma once
#include <vector>

#include "platform/math/Vec2.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // pixels, origin bottom left, y up
    Vec2 deltaPosition;  // since the previous frame
};

// Touch and mouse state for the current frame. Backends and scripts queue raw events;
// BeginFrame turns them into this frame's phases and button edges.
class Input {
public:
    // Raw events (pixels, y up).
    void FingerDown(int fingerId, Vec2 pos);
    void FingerMove(int fingerId, Vec2 pos);
    void FingerUp(int fingerId, Vec2 pos);
    void FingerCancel(int fingerId);
    void MouseDown(Vec2 pos);
    void MouseMove(Vec2 pos);
    void MouseUp(Vec2 pos);

    void BeginFrame();

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool MouseWentDown() const { return mouseDown_; }
    bool MouseWentUp() const { return mouseUp_; }
    bool MouseHeld() const { return mouseHeld_; }
    Vec2 mousePosition() const { return mousePos_; }

private:
    struct Event {
        enum Kind { FDown, FMove, FUp, FCancel, MDown, MMove, MUp } kind;
        int finger;
        Vec2 pos;
    };
    struct Finger {
        int id;
        Vec2 pos, lastPos;
        bool began = false, ended = false, cancelled = false;
    };
    std::vector<Event> queue_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
    bool mouseUpPending_ = false;
    Vec2 mousePos_;
};

}  // namespace platform
