#pragma once
#include <memory>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

// Owns every running routine and resumes each once per frame when its wait is over.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    // Runs the first step at once. Answers the routine's "done" flag (set when it ends).
    std::shared_ptr<bool> Start(Component* owner, Routine routine, const Time& time);
    void ResumeDue(const Time& time);
    void StopAll(const Component* owner);
    void StopAll();
    size_t running() const;

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
    };
    bool Due(const Entry& e, const Time& time) const;
    void Step(Entry& e, const Time& time);
    // Destroys at once, or after it suspends if the routine is the one running now.
    void Kill(Routine::Handle h);
    std::vector<Entry> entries_;
    std::vector<Entry> runningNow_;   // routines inside resume(), innermost last
    std::vector<void*> killAfterStep_;
    bool resuming_ = false;
};

}  // namespace platform
