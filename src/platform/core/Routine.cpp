/*
 * Fills in the wait record in a routine's promise as it suspends; the scheduler reads that record
 * to decide when to resume. Each function clears the whole record first, so no field of an earlier
 * wait survives.
 */
#include "platform/core/Routine.h"

namespace platform {

void Wait::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Seconds;
    w.seconds = seconds;
    w.relative = true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Frame;
    w.relative = true;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Until;
    w.until = condition;
}

void RoutineDone::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {};
    w.kind = RoutineWait::Child;
    w.childDone = done;
}

}  // namespace platform
