#include "platform/render/ParallelRows.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Threads started once and kept: starting a thread costs more than a small band of rows.
// Several callers may share them at once; each caller works on its own bands too, so a call
// never waits on a thread that is itself waiting.
class RowWorkers {
public:
    struct Job {
        const std::function<void(int, int)>* band;
        int begin, end;
        int* left;  // the caller's count of bands not yet done
    };

    explicit RowWorkers(int threads) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }
    ~RowWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    void Run(std::vector<Job>& jobs, const std::function<void(int, int)>& own, int ownBegin, int ownEnd) {
        int left = static_cast<int>(jobs.size());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (Job& j : jobs) {
                j.left = &left;
                queue_.push_back(j);
            }
        }
        wake_.notify_all();
        own(ownBegin, ownEnd);
        // Help with what is still queued (this call's bands or another's) rather than sleep.
        std::unique_lock<std::mutex> lock(mutex_);
        while (left > 0) {
            if (queue_.empty()) done_.wait(lock);
            else RunNext(lock);
        }
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            RunNext(lock);
        }
    }

    // Takes the next band and works it with the lock let go; the lock is held again after.
    void RunNext(std::unique_lock<std::mutex>& lock) {
        Job j = queue_.front();
        queue_.pop_front();
        lock.unlock();
        (*j.band)(j.begin, j.end);
        lock.lock();
        if (--*j.left == 0) done_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

thread_local bool oneThreadHere = false;

RowWorkers& Workers() {
    static RowWorkers workers(ParallelRows::Threads() - 1);
    return workers;
}

}  // namespace

int ParallelRows::Threads() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: a thread's start would abort.
    return 1;
#else
    static const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    return n;
#endif
}

ParallelRows::OneThreadHere::OneThreadHere() : before_(oneThreadHere) { oneThreadHere = true; }
ParallelRows::OneThreadHere::~OneThreadHere() { oneThreadHere = before_; }

void ParallelRows::Run(int count, int grain, const std::function<void(int, int)>& band) {
    if (count <= 0) return;
    grain = std::max(1, grain);
    const int units = (count + grain - 1) / grain;
    // Small jobs are not worth sharing out.
    const int threads = std::min(Threads(), std::max(1, count / 64));
    const int parts = std::min(threads, units);
    if (parts <= 1 || oneThreadHere) {
        band(0, count);
        return;
    }
    auto range = [&](int i, int& b, int& e) {
        b = std::min(count, units * i / parts * grain);
        e = std::min(count, units * (i + 1) / parts * grain);
    };
    std::vector<RowWorkers::Job> jobs;
    jobs.reserve(static_cast<size_t>(parts - 1));
    for (int i = 1; i < parts; ++i) {
        int b, e;
        range(i, b, e);
        jobs.push_back({&band, b, e, nullptr});
    }
    int b, e;
    range(0, b, e);
    Workers().Run(jobs, band, b, e);
}

}  // namespace platform
