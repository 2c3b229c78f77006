/*
 * Raw finger and mouse events wait in a queue until BeginFrame applies them in arrival order, so
 * the getters change only there. It must run once per frame, before anything reads the touches or
 * button edges. A press and release that arrive together are spread over two frames, so that a
 * quick tap is still seen as down first.
 */
#include "platform/services/Input.h"

#include <algorithm>

namespace platform {

void Input::FingerDown(int id, Vec2 p) { queue_.push_back({Event::FDown, id, p}); }
void Input::FingerMove(int id, Vec2 p) { queue_.push_back({Event::FMove, id, p}); }
void Input::FingerUp(int id, Vec2 p) { queue_.push_back({Event::FUp, id, p}); }
void Input::FingerCancel(int id) { queue_.push_back({Event::FCancel, id, {}}); }
void Input::MouseDown(Vec2 p) { queue_.push_back({Event::MDown, 0, p}); }
void Input::MouseMove(Vec2 p) { queue_.push_back({Event::MMove, 0, p}); }
void Input::MouseUp(Vec2 p) { queue_.push_back({Event::MUp, 0, p}); }

void Input::BeginFrame() {
    // Fingers that ended last frame are gone now.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended || f.cancelled; }),
                   fingers_.end());
    // Taken before the queue is applied, so the delta spans the whole frame: moves from x 10 to 12
    // to 15 give one touch with delta 5.
    for (auto& f : fingers_) { f.began = false; f.lastPos = f.pos; }
    mouseDown_ = mouseUp_ = false;
    // Delivers the release held back last frame, before new events, so a fresh press in the queue
    // can still register.
    if (mouseUpPending_) { mouseUp_ = true; mouseHeld_ = false; mouseUpPending_ = false; }

    std::vector<Event> later;
    for (const Event& e : queue_) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.finger; });
        switch (e.kind) {
            case Event::FDown:
                if (it == fingers_.end()) fingers_.push_back({e.finger, e.pos, e.pos, true});
                break;
            case Event::FMove:
                if (it != fingers_.end()) it->pos = e.pos;
                break;
            case Event::FUp:
            case Event::FCancel:
                if (it == fingers_.end()) break;
                // A finger that went down this frame is seen down for one frame before it lifts.
                if (it->began) { later.push_back(e); break; }
                if (e.kind == Event::FUp) { it->pos = e.pos; it->ended = true; } else { it->cancelled = true; }
                break;
            case Event::MDown:
                mousePos_ = e.pos;
                if (!mouseHeld_) { mouseDown_ = true; mouseHeld_ = true; }
                break;
            case Event::MMove:
                mousePos_ = e.pos;
                break;
            case Event::MUp:
                mousePos_ = e.pos;
                if (mouseDown_) { mouseUpPending_ = true; break; }  // same frame as the press
                if (mouseHeld_) { mouseUp_ = true; mouseHeld_ = false; }
                break;
        }
    }
    // Held-back lifts go first, ahead of events queued after this call.
    queue_ = std::move(later);

    touches_.clear();
    for (auto& f : fingers_) {
        // Began outranks the rest and reports a zero delta, even if the finger also moved this
        // frame.
        TouchPhase ph = f.began ? TouchPhase::Began
                        : f.ended ? TouchPhase::Ended
                        : f.cancelled ? TouchPhase::Cancelled
                        : (f.pos == f.lastPos ? TouchPhase::Stationary : TouchPhase::Moved);
        touches_.push_back({f.id, ph, f.pos, f.began ? Vec2{} : f.pos - f.lastPos});
    }
}

}  // namespace platform
