#include "platform/services/ScopedTimer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/services/Trace.h"

namespace platform {

namespace {
std::atomic<Trace*> sink{nullptr};
// Where "from" counts from: about when the program began, so that blocks on several threads
// line up.
const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
// Pictures may be prepared on worker threads; trace lines must not interleave.
std::mutex writing;
}  // namespace

void ScopedTimer::SetSink(Trace* trace) { sink.store(trace); }

bool ScopedTimer::RequestedByEnvironment() {
    const char* v = std::getenv("BADGETRAIL_PROFILE");
    return v && std::strcmp(v, "1") == 0;
}

ScopedTimer::ScopedTimer(const char* what, std::string name)
    : what_(what), name_(std::move(name)), on_(sink.load() != nullptr) {
    if (on_) start_ = std::chrono::steady_clock::now();
}

ScopedTimer::ScopedTimer(const char* what, std::string name, std::chrono::steady_clock::time_point since)
    : what_(what), name_(std::move(name)), on_(sink.load() != nullptr), start_(since) {}

ScopedTimer::~ScopedTimer() {
    if (!on_) return;
    using Ms = std::chrono::duration<double, std::milli>;
    const double ms = Ms(std::chrono::steady_clock::now() - start_).count();
    const double from = Ms(start_ - epoch).count();
    std::lock_guard<std::mutex> lock(writing);
    if (Trace* t = sink.load(); t && t->enabled()) t->Write("timing", {{"what", what_}, {"name", name_}, {"ms", ms}, {"from", from}});
}

}  // namespace platform
