#pragma once
#include "flow/SceneControllerParent.h"

namespace flow {
class EndPanelBounceIn;
}

namespace levels::rafting {

class MoveTrack;
class BoatCrashing;

// Whitewater Rafting: won when the raft reaches the end untouched, lost at its first contact.
class Scene3Controller : public flow::SceneControllerParent {
public:
    // Scene data (sp is found at start).
    flow::SceneControllerParent* sp = nullptr;
    MoveTrack* moving = nullptr;
    BoatCrashing* crash = nullptr;
    flow::EndPanelBounceIn* endPanel = nullptr;

    void Start() override;
    platform::Routine AnimateGameOver();
    platform::Routine EndRoutine();

    static void Describe(platform::TypeBuilder<Scene3Controller>& t);

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;
};

}  // namespace levels::rafting
