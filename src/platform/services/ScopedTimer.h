#pragma once
#include <chrono>
#include <string>

namespace platform {

class Trace;

// Wall-clock timing of a block for profiling start-up work (pictures, texture recipes).
// Off unless the player is started with BADGETRAIL_PROFILE=1 and a trace: then each timed
// block adds a "timing" line: how long it took ("ms") and when it began ("from", ms since the
// program started). Timings never reach game logic, so replays stay exact.
class ScopedTimer {
public:
    ScopedTimer(const char* what, std::string name);
    // Timed from `since` rather than from now.
    ScopedTimer(const char* what, std::string name, std::chrono::steady_clock::time_point since);
    ~ScopedTimer();
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

    // Where the timings go; null (the default) turns timing off.
    static void SetSink(Trace* trace);
    // True when BADGETRAIL_PROFILE asks for timings.
    static bool RequestedByEnvironment();

private:
    const char* what_;
    std::string name_;
    bool on_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace platform
