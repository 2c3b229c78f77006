#pragma once
#include <cstddef>

namespace platform {

// Memory made ready for what comes next, by a thread with nothing better to do. Where the C
// library allows it (glibc), large blocks are then served from its heap and freed memory is
// kept there for the rest of the run, and a block of the heap is touched page by page ahead,
// in huge pages where the system gives them. When the reserve goes, the block is free again:
// what is asked for next (the first frame's meshes, pictures and targets, copied by the GL
// driver) finds its pages already there. Touching a page the first time costs microseconds
// in a virtual machine, and a first frame touches tens of megabytes. Elsewhere nothing is done.
class HeapReserve {
public:
    explicit HeapReserve(size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Touches the next few megabytes; false once the whole block is ready (or there is none).
    bool Step();
    // How much of the block is ready.
    size_t ready() const { return ready_; }

private:
    char* block_ = nullptr;
    size_t size_ = 0;
    size_t ready_ = 0;
};

}  // namespace platform
