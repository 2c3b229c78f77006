#pragma once
#include <functional>

namespace platform {

// Splits rows 0..count into bands and runs `band(begin, end)` for each on the machine's
// cores, waiting for all. For pixel work whose rows do not depend on each other, so the
// result is the same whatever the number of threads.
class ParallelRows {
public:
    // `grain`: band heights are multiples of it (tiles that must not be split).
    static void Run(int count, int grain, const std::function<void(int begin, int end)>& band);
    // Threads a call may use: the cores, at most 8.
    static int Threads();
};

}  // namespace platform
