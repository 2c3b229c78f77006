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
    // While one lives, calls on its thread run every row there: for threads that each make a
    // whole piece side by side, where sharing each piece's rows out again would only add waits.
    class OneThreadHere {
    public:
        OneThreadHere();
        ~OneThreadHere();
        OneThreadHere(const OneThreadHere&) = delete;
        OneThreadHere& operator=(const OneThreadHere&) = delete;

    private:
        bool before_;
    };
};

}  // namespace platform
