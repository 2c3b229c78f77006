#include "platform/services/HeapReserve.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under AddressSanitizer the blocks come from its own allocator, which the reserve leaves alone.
#if defined(__SANITIZE_ADDRESS__)
#define BT_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BT_SANITIZER_HEAP 1
#endif
#endif

using namespace platform;

// The block is readied a few megabytes a step, and once the reserve goes its memory stays in
// the heap, free for the next blocks asked for, rather than going back to the system.
TEST(HeapReserve, ReadiesItsBlockInStepsAndLeavesItFreeInTheHeap) {
    constexpr size_t kBytes = size_t{20} << 20;
#if !defined(__GLIBC__) || defined(BT_SANITIZER_HEAP)
    HeapReserve reserve(kBytes);
    EXPECT_FALSE(reserve.Step());
    GTEST_SKIP() << "only glibc's own heap is readied";
#else
    {
        HeapReserve reserve(kBytes);
        int steps = 0;
        while (reserve.Step()) ++steps;
        EXPECT_EQ(reserve.ready(), kBytes);
        EXPECT_GE(steps, 2);  // more than one step: the caller can stop between them
        EXPECT_FALSE(reserve.Step());
    }
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_GE(freed.fordblks, kBytes);
    // A frame's worth of large blocks is served from it, none mapped apart.
    void* a = std::malloc(size_t{8} << 20);
    void* b = std::malloc(size_t{6} << 20);
    // Written to, so that the compiler keeps them.
    static_cast<volatile char*>(a)[0] = 1;
    static_cast<volatile char*>(b)[0] = 1;
    const struct mallinfo2 taken = mallinfo2();
    EXPECT_EQ(taken.hblkhd, freed.hblkhd);
    EXPECT_GE(freed.fordblks - taken.fordblks, size_t{14} << 20);
    std::free(a);
    std::free(b);
#endif
}

TEST(HeapReserve, NothingAskedNothingDone) {
    HeapReserve reserve(0);
    EXPECT_FALSE(reserve.Step());
    EXPECT_EQ(reserve.ready(), 0u);
}
