#include "platform/render/LazyArt.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Held while a piece is made by PrepareAll, so that Forget waits for it.
std::mutex& ListLock() {
    static std::mutex m;
    return m;
}
std::vector<const LazyArt*>& List() {
    static std::vector<const LazyArt*> list;
    return list;
}

}  // namespace

void LazyArt::Offer() {
    std::lock_guard<std::mutex> lock(ListLock());
    if (listed_) return;
    List().push_back(this);
    listed_ = true;
}

LazyArt::~LazyArt() { Forget(); }

void LazyArt::Forget() {
    std::lock_guard<std::mutex> lock(ListLock());
    if (!listed_) return;
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

int LazyArt::PrepareAll(const std::atomic<bool>& stop) {
    int made = 0;
    for (size_t i = 0;; ++i) {
        if (stop.load()) break;
        std::lock_guard<std::mutex> lock(ListLock());
        auto& list = List();
        if (i >= list.size()) break;
        if (list[i]->prepared()) continue;
        list[i]->Prepare();
        ++made;
    }
    return made;
}

}  // namespace platform
