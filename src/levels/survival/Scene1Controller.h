#pragma once
#include <vector>

#include "flow/SceneControllerParent.h"

namespace platform {
class SceneObject;
}

namespace flow {
class EndPanelBounceIn;
}

namespace levels::decor {
class SpinnerY;
}

namespace levels::survival {

// Wilderness Survival: the fire is built by drag and drop, then lit by swiping the drill
// stick left and right. Won when no bad piece went into the fire place; the outcome shows
// once the fire is lit.
class Scene1Controller : public flow::SceneControllerParent {
public:
    // Scene data.
    platform::SceneObject* goDragDrop = nullptr;
    platform::SceneObject* goSwipe = nullptr;
    platform::SceneObject* goSmoke = nullptr;
    platform::SceneObject* goFire = nullptr;
    flow::EndPanelBounceIn* endPanel = nullptr;
    decor::SpinnerY* spinStick = nullptr;
    platform::SceneObject* goFailSmoke = nullptr;
    platform::SceneObject* goFailFire = nullptr;
    std::vector<platform::SceneObject*> goFireFail;
    std::vector<platform::SceneObject*> goTentFail;
    // Set by code.
    bool wasBadDropped = false;

    platform::Routine StopSmoke();
    platform::Routine EndRoutine();
    // The fire has been lit: the outcome is decided and no later event changes it.
    bool ending() const { return ending_; }

    static void Describe(platform::TypeBuilder<Scene1Controller>& t);

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;

private:
    bool ending_ = false;
};

}  // namespace levels::survival
