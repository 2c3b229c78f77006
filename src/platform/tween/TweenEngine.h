#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/AnchorTarget.h"
#include "platform/tween/Ease.h"
#include "platform/tween/FadeTarget.h"

namespace platform {

class SceneObject;
class Log;

// Names one tween while it runs; 0 names none.
using TweenId = uint64_t;

// Which position an axis tween drives.
enum class Space { World, Local };

// Animates transform and interface properties from their value when the tween starts to a
// target over a duration of game time. Tweens live in a pool of plain slots; Advance applies
// the running ones once per frame in the order they were started, so that where several
// drive one property the newest has the last word.
class TweenEngine {
public:
    explicit TweenEngine(Log* log = nullptr);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Room for this many running tweens without allocating. More tweens grow the pool (one
    // log line per growth); none is ever dropped. Sequences are kept for the record only:
    // this engine runs no sequences.
    void SetCapacity(int tweens, int sequences);
    int capacity() const { return capacity_; }
    int sequenceCapacity() const { return sequenceCapacity_; }

    // The game time a new tween starts at. Without a clock, the time of the last Advance.
    void SetClock(std::function<double()> now);

    // Applies every running tween at game time `now`; finished tweens take their target
    // value, leave the pool and then run their completion callback. Tweens started from a
    // callback are first applied by the next Advance.
    void Advance(double now);

    // Starting a tween reads the property's current value as the start. A duration of 0 or
    // less sets the target at once, starts nothing and answers 0.
    TweenId MoveTo(SceneObject& obj, Vec3 worldPos, float duration, Ease ease = kDefaultEase);
    TweenId MoveLocalTo(SceneObject& obj, Vec3 localPos, float duration, Ease ease = kDefaultEase);
    // Drives one axis (0 x, 1 y, 2 z) only; the others keep whatever they hold each frame.
    TweenId MoveAxisTo(SceneObject& obj, int axis, float value, float duration, Ease ease = kDefaultEase,
                       Space space = Space::World);
    // Turns the shorter way from the current local rotation to the one of these Euler angles.
    TweenId RotateLocalTo(SceneObject& obj, Vec3 eulerDeg, float duration, Ease ease = kDefaultEase);
    // Local scale.
    TweenId ScaleTo(SceneObject& obj, Vec3 scale, float duration, Ease ease = kDefaultEase);
    TweenId ScaleAxisTo(SceneObject& obj, int axis, float value, float duration, Ease ease = kDefaultEase);
    TweenId AnchorTo(AnchorTarget& rect, Vec2 anchored, float duration, Ease ease = kDefaultEase);
    TweenId FadeTo(FadeTarget& graphic, float alpha, float duration, Ease ease = kDefaultEase);

    // Runs once when the tween finishes; never when it is killed or its target is destroyed.
    // Ignored for an id that is not running.
    void OnComplete(TweenId id, std::function<void()> done);
    bool IsRunning(TweenId id) const;
    // Stops where it is; no callback.
    void Kill(TweenId id);
    void KillAll();
    int running() const { return running_; }

private:
    enum class Kind : uint8_t { Position, LocalPosition, PositionAxis, LocalPositionAxis, LocalRotation,
                                LocalScale, LocalScaleAxis, Anchored, Alpha };

    // One running tween. `from`/`to` hold a float, a Vec2, a Vec3 or a quaternion by kind.
    struct Slot {
        TweenId id = 0;  // kept when free: the next tween in this slot gets the next generation
        bool live = false;
        Kind kind = Kind::Position;
        Ease ease = kDefaultEase;
        uint8_t axis = 0;
        double start = 0;
        double duration = 0;
        void* target = nullptr;
        std::weak_ptr<void> life;
        float from[4] = {};
        float to[4] = {};
    };

    TweenId Start(Kind kind, void* target, std::weak_ptr<void> life, uint8_t axis, const float* from,
                  const float* to, float duration, Ease ease);
    // Writes the value at curve progress `e` (or the target when `final`) into the target.
    static void Apply(const Slot& s, float e, bool final);
    Slot* Find(TweenId id);
    const Slot* Find(TweenId id) const;
    void Release(uint32_t index);
    void SweepOrder();
    void Grow();
    double ClockNow() const;
    bool AxisOk(int axis, const char* what) const;

    Log* log_;
    std::function<double()> clock_;
    double lastAdvance_ = 0;
    int capacity_ = 0;
    int sequenceCapacity_ = 0;
    int running_ = 0;
    bool advancing_ = false;
    std::vector<Slot> slots_;
    std::vector<std::function<void()>> done_;  // by slot index; apart from the hot slots
    std::vector<uint32_t> free_;
    // Ids in start order. Killed or finished ids stay until the next Advance sweeps them out.
    std::vector<TweenId> order_;
};

}  // namespace platform
