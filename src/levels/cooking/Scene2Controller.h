#pragma once
#include "flow/SceneControllerParent.h"

namespace platform {
class SceneObject;
}

namespace flow {
class EndPanelBounceIn;
}

namespace levels::cooking {

// Outdoor Cooking: the cooking fire is built by drag and drop in the fire place's order; the
// last piece lights it and wins. There is no way to lose.
class Scene2Controller : public flow::SceneControllerParent {
public:
    // Scene data.
    platform::SceneObject* goDragDrop = nullptr;
    platform::SceneObject* goSmoke = nullptr;
    platform::SceneObject* goFire = nullptr;
    flow::EndPanelBounceIn* endPanel = nullptr;

    platform::Routine EndRoutine();
    bool won() const { return won_; }

    static void Describe(platform::TypeBuilder<Scene2Controller>& t);

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;

private:
    bool won_ = false;
};

}  // namespace levels::cooking
