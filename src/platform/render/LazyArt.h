#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>

namespace platform {

// Art whose pixels are made the first time something draws it. Pieces offered once loaded
// are listed, so that spare time (after a window's first frame) can make the rest before
// they are needed. A derived class calls Forget() first in its destructor: a piece being made
// elsewhere is then finished before it goes.
class LazyArt {
public:
    LazyArt(const LazyArt&) = delete;
    LazyArt& operator=(const LazyArt&) = delete;

    virtual void Prepare() const = 0;
    virtual bool prepared() const = 0;
    // How long making it takes, roughly (its pixels): the dearest pieces are made first, so
    // that the last one to finish does not start late.
    virtual size_t cost() const { return 1; }
    // Lists the piece for PrepareAll; once it is complete, as it is read only from then on.
    void Offer();

    // Makes listed pieces not made yet, one after another, until none is left or `stop` is
    // set; answers how many it made. Several threads may call it at once: each piece is
    // taken by one of them.
    static int PrepareAll(const std::atomic<bool>& stop);
    // Makes the dearest listed piece not made or being made yet; false when there is none.
    static bool PrepareNext();
    // Waits until a piece is offered after the last PrepareAll pass of this thread began, `stop`
    // is set and Wake called, or `timeout` passes; true when something new may be there.
    static bool WaitForOffer(const std::atomic<bool>& stop, std::chrono::milliseconds timeout);
    // Wakes every WaitForOffer (to see a `stop` just set).
    static void Wake();

protected:
    LazyArt() = default;
    virtual ~LazyArt();
    void Forget();

private:
    bool listed_ = false;
};

}  // namespace platform
