/*
 * Keeps two process-wide figures: a running total of uploaded bytes, and a heap peak that moves
 * only when Sample is called.
 */
#include "platform/services/MemoryCounters.h"

#include <algorithm>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
std::atomic<size_t> gUploaded{0};
size_t gHeapPeak = 0;
}  // namespace

void MemoryCounters::AddUploaded(size_t bytes) { gUploaded.fetch_add(bytes, std::memory_order_relaxed); }

size_t MemoryCounters::uploaded() { return gUploaded.load(std::memory_order_relaxed); }

size_t MemoryCounters::HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    struct mallinfo2 m = mallinfo2();
    // Large allocations that malloc serves through mmap are missing from uordblks and counted in
    // hblkhd, so both are needed.
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

void MemoryCounters::Sample() { gHeapPeak = std::max(gHeapPeak, HeapInUse()); }

size_t MemoryCounters::heapPeak() { return gHeapPeak; }

}  // namespace platform
