/*
 * Keeps one process-wide list of offered art and lets threads make the pieces in spare time,
 * dearest first. One mutex guards the list, the busy set, the offer count and each piece's listed_
 * flag. PrepareNext marks a piece busy, makes it unlocked and unmarks it, while Forget waits for
 * that mark to go before the piece may die.
 */
#include "platform/render/LazyArt.h"

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex& ListLock() {
    static std::mutex m;
    return m;
}
std::vector<const LazyArt*>& List() {
    static std::vector<const LazyArt*> list;
    return list;
}
// Pieces PrepareAll is making right now; Forget waits until its piece is not among them.
std::vector<const LazyArt*>& Busy() {
    static std::vector<const LazyArt*> busy;
    return busy;
}
std::condition_variable& Done() {
    static std::condition_variable cv;
    return cv;
}
std::condition_variable& Offered() {
    static std::condition_variable cv;
    return cv;
}
// Counts offers, so that a waiter knows whether one came since it last looked.
uint64_t offers = 0;
// Per thread, so that one worker catching up does not hide an offer from another.
thread_local uint64_t seenOffers = 0;

}  // namespace

void LazyArt::Offer() {
    std::lock_guard<std::mutex> lock(ListLock());
    if (listed_) return;
    List().push_back(this);
    listed_ = true;
    ++offers;
    Offered().notify_all();
}

bool LazyArt::WaitForOffer(const std::atomic<bool>& stop, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(ListLock());
    bool fresh = Offered().wait_for(lock, timeout, [&] { return stop.load() || offers != seenOffers; });
    return fresh && !stop.load();
}

void LazyArt::Wake() {
    { std::lock_guard<std::mutex> lock(ListLock()); }
    Offered().notify_all();
}

LazyArt::~LazyArt() { Forget(); }

void LazyArt::Forget() {
    std::unique_lock<std::mutex> lock(ListLock());
    if (!listed_) return;
    auto& busy = Busy();
    Done().wait(lock, [&] { return std::find(busy.begin(), busy.end(), this) == busy.end(); });
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

bool LazyArt::PrepareNext() {
    const LazyArt* next = nullptr;
    {
        std::lock_guard<std::mutex> lock(ListLock());
        seenOffers = offers;
        auto& busy = Busy();
        // Of equal costs the one offered first wins: with 10, 40, 40 the second is taken.
        for (const LazyArt* a : List())
            if (!a->prepared() && (!next || a->cost() > next->cost()) &&
                std::find(busy.begin(), busy.end(), a) == busy.end())
                next = a;
        if (!next) return false;
        busy.push_back(next);
    }
    // Made outside the lock, so that several threads make several pieces at once.
    next->Prepare();
    {
        std::lock_guard<std::mutex> lock(ListLock());
        auto& busy = Busy();
        // Once this mark is gone Forget may return and the piece be destroyed, so `next` is not
        // touched afterwards.
        busy.erase(std::find(busy.begin(), busy.end(), next));
    }
    Done().notify_all();
    return true;
}

int LazyArt::PrepareAll(const std::atomic<bool>& stop) {
    int made = 0;
    while (!stop.load() && PrepareNext()) ++made;
    return made;
}

}  // namespace platform
