/*
 * Runs coroutines step by step and destroys them when they end or are stopped. Start takes the
 * handle out of the Routine and runs the first step; ResumeDue then tests each entry with Due and
 * hands those that are ready to Step. A routine being stepped is listed in runningNow_, so a stop
 * that reaches it from inside is put off until resume() returns.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/SceneLoad.h"

namespace platform {

namespace {
// Frame times are sums of float frame lengths; a wait that ends "at" a frame must not miss it
// by a rounding error.
constexpr double kTimeEpsilon = 1e-6;

bool TakeKill(std::vector<void*>& kills, void* addr) {
    auto it = std::find(kills.begin(), kills.end(), addr);
    if (it == kills.end()) return false;
    kills.erase(it);
    return true;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

// Sets the done flag first, so a routine waiting on this one is released although the killed one
// never reaches its final suspend.
void RoutineScheduler::Kill(Routine::Handle h) {
    *h.promise().done = true;
    void* addr = h.address();
    for (auto& r : runningNow_)
        if (r.handle.address() == addr) {
            // A coroutine cannot be destroyed from inside its own step: finish it after.
            if (std::find(killAfterStep_.begin(), killAfterStep_.end(), addr) == killAfterStep_.end())
                killAfterStep_.push_back(addr);
            return;
        }
    h.destroy();
}

// Leaves e.handle null if the routine was killed during the step, so callers must test the handle
// before using it. A finished routine is left for the caller to destroy.
void RoutineScheduler::Step(Entry& e, const Time& time) {
    runningNow_.push_back(e);
    e.handle.resume();
    runningNow_.pop_back();
    if (TakeKill(killAfterStep_, e.handle.address())) {
        e.handle.destroy();
        e.handle = {};
        return;
    }
    if (e.handle.done()) return;
    auto& w = e.handle.promise().wait;
    // Awaitables have no clock, so their wait is fixed here, once. With Now() at 2.0, Wait(0.5f)
    // gets resumeAt 2.5; a wait of 0 or less becomes a wait for the next frame.
    if (w.relative) {
        w.relative = false;
        if (w.kind == RoutineWait::Seconds && w.seconds > 0) {
            w.resumeAt = time.Now() + w.seconds;
        } else {
            w.kind = RoutineWait::Frame;
            w.afterFrame = time.frameCount;
        }
    }
}

std::shared_ptr<bool> RoutineScheduler::Start(Component* owner, Routine routine, const Time& time) {
    Routine::Handle h = routine.release();
    // An empty routine counts as finished, so awaiting its flag does not suspend.
    if (!h) return std::make_shared<bool>(true);
    // Copied before the step, which may destroy the promise that holds it.
    auto done = h.promise().done;
    Entry e{h, owner};
    Step(e, time);
    if (!e.handle) return done;
    if (e.handle.done()) {
        e.handle.destroy();
    } else {
        entries_.push_back(e);
    }
    return done;
}

bool RoutineScheduler::Due(const Entry& e, const Time& time) const {
    const auto& w = e.handle.promise().wait;
    switch (w.kind) {
        case RoutineWait::None: return true;
        case RoutineWait::Seconds: return time.time + kTimeEpsilon >= w.resumeAt;
        case RoutineWait::Frame: return time.frameCount > w.afterFrame;
        case RoutineWait::Until: return w.until();
        case RoutineWait::Load: return w.load && w.load->done();
        case RoutineWait::Child: return !w.childDone || *w.childDone;
    }
    return true;
}

void RoutineScheduler::ResumeDue(const Time& time) {
    resuming_ = true;
    // Routines started during this pass wait for the next frame: only the first n are stepped.
    size_t n = entries_.size();
    // Indexes are used because a step may start routines and make entries_ reallocate.
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (!entries_[i].handle || !Due(entries_[i], time)) continue;
        Entry copy = entries_[i];
        // Its slot is empty while it runs, so that stopping it from inside is safe.
        entries_[i].handle = {};
        Step(copy, time);
        if (!copy.handle) continue;
        if (copy.handle.done()) copy.handle.destroy();
        else entries_[i].handle = copy.handle;
    }
    resuming_ = false;
    // Stops during the pass only empty their slots; erasing then would shift the indexes the loop
    // relies on.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.handle && e.owner == owner) { Kill(e.handle); e.handle = {}; }
    for (auto& r : runningNow_)
        if (r.owner == owner) Kill(r.handle);
    if (!resuming_)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                       entries_.end());
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries_)
        if (e.handle) { Kill(e.handle); e.handle = {}; }
    for (auto& r : runningNow_) Kill(r.handle);
    if (!resuming_) entries_.clear();
}

size_t RoutineScheduler::running() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.handle); }));
}

}  // namespace platform
