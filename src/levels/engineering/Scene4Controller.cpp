/*
 * Takes the level from building the cart to the end panel, driven by the scene events that reach
 * OnSceneEvent. "DroppedAll" starts SwapCamera, which zooms from the building view into the
 * driving view and then sets the ride going; "Finished", or "Collided" with "Rock", starts the
 * routine that ends it. Two latches keep the order: swapping_ lets one change of view begin, and
 * decided_ lets the first outcome stand.
 */
#include "levels/engineering/Scene4Controller.h"

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "input/DropZoneHandler.h"
#include "levels/engineering/MoveTrackMulti.h"
#include "levels/engineering/SoapboxCartCrashing.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace levels::engineering {

using namespace platform;

void Scene4Controller::Describe(TypeBuilder<Scene4Controller>& t) {
    DescribeBase(t);
    t.Field("endPanel", &Scene4Controller::endPanel).Required();
    t.Field("moving", &Scene4Controller::moving).Required();
    t.Field("crash", &Scene4Controller::crash).Required();
    t.Field("dropZone", &Scene4Controller::dropZone).Required();
    t.Field("assembleCarRoot", &Scene4Controller::assembleCarRoot).Required();
    t.Field("driveCarRoot", &Scene4Controller::driveCarRoot).Required();
    t.Field("assembleCamera", &Scene4Controller::assembleCamera).Required();
    t.Field("drivingCamera", &Scene4Controller::drivingCamera).Required();
    t.Field("assembleCarPanel", &Scene4Controller::assembleCarPanel).Required();
    t.Field("wheelsOnTight", &Scene4Controller::wheelsOnTight);
}

void Scene4Controller::Start() {
    if (SceneObject* scripts = engine().Find(kSceneScripts)) sp = scripts->GetComponent<flow::SceneControllerParent>();
    GetGameManager();
    driveCarRoot->SetActive(false);
    assembleCarRoot->SetActive(true);
    assembleCamera->object().SetActive(true);
    drivingCamera->object().SetActive(true);
}

bool Scene4Controller::OnSceneEvent(const std::string& eventName, const std::string& args) {
    if (eventName == "DroppedBad") {
        // The flag is only raised here, never lowered. SwapCamera reads it once, after both zooms,
        // so a later change no longer affects the ride.
        if (dropZone->GetOrder() >= 2) wheelsOnTight = true;
        return false;
    }
    if (eventName == "DroppedAll") {
        // One change of view per run: a second report must not begin a second ride.
        if (swapping_) return false;
        swapping_ = true;
        assembleCarPanel->SetActive(false);
        StartRoutine(SwapCamera());
        return false;
    }
    if (eventName == "Collided" && args == "Rock") {
        // The first outcome closes the run: a rock hit after the finish, or a finish after a rock
        // hit, starts nothing, though the event still returns true.
        if (!decided_) {
            decided_ = true;
            moving->Collided();
            StartRoutine(AnimateGameOver());
        }
        return true;
    }
    if (eventName == "Finished") {
        if (!decided_) {
            decided_ = true;
            StartRoutine(EndRoutine());
        }
        return true;
    }
    return false;
}

Routine Scene4Controller::SwapCamera() {
    // Narrows by 1 per step with at least 0.01 s between steps: a view of 60 needs 59 steps to
    // reach 1, and one already at 1 or below skips the loop.
    while (assembleCamera->fieldOfView > 1) {
        assembleCamera->fieldOfView -= 1;
        co_await Wait(0.01f);
    }
    assembleCarRoot->SetActive(false);
    // The driving view opens from the narrow view the first zoom ended on, then widens from 1 to
    // 61 in 60 steps.
    drivingCamera->fieldOfView = 1;
    drivingCamera->object().SetActive(true);
    assembleCamera->object().SetActive(false);
    driveCarRoot->SetActive(true);
    while (drivingCamera->fieldOfView < 61) {
        drivingCamera->fieldOfView += 1;
        co_await Wait(0.01f);
    }
    // A loss taken before the ride is set up stands: no ride starts under the lost panel.
    if (decided_) co_return;
    moving->SetUpMove();
    if (!wheelsOnTight) {
        // The text is set before the crash is armed, so a panel shown after the wheels go can name
        // the cause.
        endPanel->failText = kLoseWheels;
        crash->SetCrash();
    }
}

Routine Scene4Controller::AnimateGameOver() {
    moving->Collided();
    co_await Wait(1.25f);
    endPanel->LevelFailed();
}

Routine Scene4Controller::EndRoutine() {
    endPanel->LevelComplete();
    co_await Wait(4.f);
    endPanel->LevelLoad();
    if (manager) manager->LevelCompleted();
}

}  // namespace levels::engineering
