#pragma once
#include <memory>
#include <string>

#include "platform/core/Routine.h"

namespace platform {

class Scene;

// A scene load in progress. It completes at the start of a later frame, never inside the
// call that asked for it.
class SceneLoad {
public:
    explicit SceneLoad(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    Scene* scene() const { return scene_; }

private:
    friend class Engine;
    std::string name_;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    Scene* scene_ = nullptr;
};

// `co_await WaitFor(load);`
struct WaitFor {
    std::shared_ptr<SceneLoad> load;
    explicit WaitFor(std::shared_ptr<SceneLoad> l) : load(std::move(l)) {}
    bool await_ready() const noexcept { return !load || load->done(); }
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Load;
        w.load = load;
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
