#pragma once
#include "flow/SceneControllerParent.h"

namespace flow {
class EndPanelBounceIn;
}
namespace input {
class DropZoneHandler;
}
namespace platform {
class Camera;
}

namespace levels::engineering {

class MoveTrackMulti;
class SoapboxCartCrashing;

// Engineering: the cart is built by dragging its parts onto it, then raced down the course.
// Won at the finish, lost on a rock; wheels left loose come off early in the ride.
class Scene4Controller : public flow::SceneControllerParent {
public:
    // Scene data (sp is found at start, wheelsOnTight is set by the building).
    flow::SceneControllerParent* sp = nullptr;
    flow::EndPanelBounceIn* endPanel = nullptr;
    MoveTrackMulti* moving = nullptr;
    SoapboxCartCrashing* crash = nullptr;
    input::DropZoneHandler* dropZone = nullptr;
    platform::SceneObject* assembleCarRoot = nullptr;
    platform::SceneObject* driveCarRoot = nullptr;
    platform::Camera* assembleCamera = nullptr;
    platform::Camera* drivingCamera = nullptr;
    platform::SceneObject* assembleCarPanel = nullptr;
    bool wheelsOnTight = false;

    void Start() override;
    platform::Routine SwapCamera();
    platform::Routine AnimateGameOver();
    platform::Routine EndRoutine();

    // Won or lost already: the run's outcome is taken once, whatever comes after.
    bool decided() const { return decided_; }

    static void Describe(platform::TypeBuilder<Scene4Controller>& t);
    static constexpr const char* kLoseWheels = "Lose Wheels!";

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;

private:
    bool swapping_ = false;
    bool decided_ = false;
};

}  // namespace levels::engineering
