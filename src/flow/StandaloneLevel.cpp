/*
 * Restarts a lone level in two stages: a request only stores the scene name, and AfterFrame does
 * the swap and then watches the load until it ends.
 */
#include "flow/StandaloneLevel.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/Template.h"

namespace flow {

using namespace platform;

void StandaloneLevel::Restart(const std::string& sceneName) {
    // Two presses in one frame are one restart.
    if (sceneName.empty() || load_) return;
    pending_ = sceneName;
}

void StandaloneLevel::OfferRestart() {
    std::string err;
    const Template* t = engine_.assets().Get<Template>(kPromptTemplate, &err);
    if (!t) {
        engine_.log().Error("no play-again prompt: " + err);
        return;
    }
    engine_.Instantiate(*t);
}

void StandaloneLevel::AfterFrame() {
    if (!pending_.empty()) {
        const std::string name = std::move(pending_);
        // A moved-from string has no guaranteed content; left non-empty, it would trigger another
        // restart next frame.
        pending_.clear();
        engine_.UnloadScene(name);
        load_ = engine_.LoadSceneAdditive(name);
        ++restarts_;
        engine_.trace().Write("standalone-restart", {{"scene", name}});
    }
    if (load_ && load_->done()) {
        if (load_->failed()) engine_.log().Error("cannot open the level again: " + load_->error());
        else engine_.SetActiveScene(load_->scene());
        // Dropping the handle, after success or failure, lets Restart accept requests again.
        load_.reset();
    }
}

}  // namespace flow
