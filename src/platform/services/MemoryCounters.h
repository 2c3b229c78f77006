#pragma once
#include <cstddef>

namespace platform {

// Our own memory, apart from the graphics driver's: bytes of textures and GPU buffers the
// renderer hands to the driver, and the heap the process uses (which, headless, holds no
// driver at all). Read by bench/memory.sh through the player's BADGETRAIL_MEMORY report.
class MemoryCounters {
public:
    // Counted where the renderer uploads: textures with their mip levels, vertex and index
    // buffers, render targets. Bytes given to the driver over the run, so an upper bound.
    static void AddUploaded(size_t bytes);
    static size_t uploaded();
    // Bytes of heap in use now (glibc's count; 0 where there is none).
    static size_t HeapInUse();
    // The most seen by Sample so far.
    static void Sample();
    static size_t heapPeak();
};

}  // namespace platform
