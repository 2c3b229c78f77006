#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Coro.h"

namespace platform {

class Component;
class SceneLoad;

// What a suspended routine is waiting for.
struct RoutineWait {
    enum Kind { None, Seconds, Frame, Until, Load, Child } kind = None;
    float seconds = 0;         // Seconds, relative until the scheduler fixes it
    bool relative = false;
    double resumeAt = 0;       // Seconds
    long afterFrame = -1;      // Frame (and Seconds of 0 or less)
    std::function<bool()> until;
    std::shared_ptr<SceneLoad> load;
    std::shared_ptr<bool> childDone;
};

// A timed sequence, written as a coroutine: `co_await Wait(0.5f);`.
// It does nothing until started on a component (Component::StartRoutine), which runs its
// first step at once; the engine resumes it once per frame after its wait has run out.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables. Each one records its wait in the routine's promise and suspends.
struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waiting for a routine started with Component::StartRoutine to end.
struct RoutineDone {
    std::shared_ptr<bool> done;
    bool await_ready() const noexcept { return !done || *done; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
