#pragma once
#include <memory>
#include <string>

#include "platform/core/EngineSystem.h"

namespace platform {
class Engine;
class SceneLoad;
}  // namespace platform

namespace flow {

// A level scene opened by itself, with no map and no game manager: a retry opens the scene
// again from its file, and a won level is followed by a prompt to play it again. The player
// adds this system only when it opens a level on its own.
class StandaloneLevel : public platform::EngineSystem {
public:
    explicit StandaloneLevel(platform::Engine& engine) : engine_(engine) {}

    // Unloads the scene and loads a fresh copy, after this frame.
    void Restart(const std::string& sceneName);
    // Puts the play-again prompt (the "RestartPrompt" template) over the level.
    void OfferRestart();
    int restarts() const { return restarts_; }

    void AfterFrame() override;

    static constexpr const char* kPromptTemplate = "RestartPrompt";

private:
    platform::Engine& engine_;
    std::string pending_;
    std::shared_ptr<platform::SceneLoad> load_;
    int restarts_ = 0;
};

}  // namespace flow
