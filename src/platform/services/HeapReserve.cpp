#include "platform/services/HeapReserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace platform {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kStep = size_t{8} << 20;

#if defined(__GLIBC__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif
char* RoundUp(char* p, size_t to) {
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + to - 1) & ~(uintptr_t{to} - 1));
}
#endif

}  // namespace

HeapReserve::HeapReserve(size_t bytes) {
#if defined(__GLIBC__)
    // Blocks below 64 MB from the heap rather than mapped apart (and unmapped again when freed),
    // and up to 128 MB free at its top kept rather than handed back to the system.
    if (!mallopt(M_MMAP_THRESHOLD, 64 << 20) || !mallopt(M_TRIM_THRESHOLD, 128 << 20) || bytes == 0) return;
    block_ = static_cast<char*>(std::malloc(bytes));
    if (!block_) return;
    size_ = bytes;
    char* first = RoundUp(block_, kHugePage);
    char* end = block_ + size_;
    if (first < end) madvise(first, static_cast<size_t>(end - first) & ~(kHugePage - 1), MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}

HeapReserve::~HeapReserve() { std::free(block_); }

bool HeapReserve::Step() {
    if (ready_ >= size_) return false;
#if defined(__GLIBC__)
    const size_t n = std::min(kStep, size_ - ready_);
    char* from = block_ + ready_;
    char* pages = RoundUp(from, kPage);
    char* end = from + n;
    // One call for the whole stretch where the kernel has it; else a write to every page.
    const bool populated =
        pages < end && madvise(pages, static_cast<size_t>(end - pages) & ~(kPage - 1), MADV_POPULATE_WRITE) == 0;
    if (!populated)
        for (volatile char* p = from; p < end; p += kPage) *p = 0;
    ready_ += n;
#endif
    return ready_ < size_;
}

}  // namespace platform
