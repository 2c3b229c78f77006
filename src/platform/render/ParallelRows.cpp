#include "platform/render/ParallelRows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace platform {

int ParallelRows::Threads() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: a thread's start would abort.
    return 1;
#else
    static const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    return n;
#endif
}

void ParallelRows::Run(int count, int grain, const std::function<void(int, int)>& band) {
    if (count <= 0) return;
    grain = std::max(1, grain);
    const int units = (count + grain - 1) / grain;
    // Small jobs are not worth a thread's start.
    const int threads = std::min(Threads(), std::max(1, count / 64));
    const int parts = std::min(threads, units);
    if (parts <= 1) {
        band(0, count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(parts - 1));
    auto range = [&](int i, int& b, int& e) {
        b = std::min(count, units * i / parts * grain);
        e = std::min(count, units * (i + 1) / parts * grain);
    };
    for (int i = 1; i < parts; ++i) {
        int b, e;
        range(i, b, e);
        workers.emplace_back([&band, b, e] { band(b, e); });
    }
    int b, e;
    range(0, b, e);
    band(b, e);
    for (auto& t : workers) t.join();
}

}  // namespace platform
