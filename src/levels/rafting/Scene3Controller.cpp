/*
 * Decides how the rafting level ends. Contact and arrival reach OnSceneEvent as the events
 * "Collided" and "Finished", and each starts a routine that drives the end panel; other events are
 * answered with false.
 */
#include "levels/rafting/Scene3Controller.h"

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "levels/rafting/BoatCrashing.h"
#include "levels/rafting/MoveTrack.h"
#include "platform/core/Engine.h"

namespace levels::rafting {

using namespace platform;

void Scene3Controller::Describe(TypeBuilder<Scene3Controller>& t) {
    DescribeBase(t);
    t.Field("moving", &Scene3Controller::moving).Required();
    t.Field("crash", &Scene3Controller::crash).Required();
    t.Field("endPanel", &Scene3Controller::endPanel).Required();
}

void Scene3Controller::Start() {
    if (SceneObject* scripts = engine().Find(kSceneScripts)) sp = scripts->GetComponent<flow::SceneControllerParent>();
    GetGameManager();
}

bool Scene3Controller::OnSceneEvent(const std::string& eventName, const std::string&) {
    if (eventName == "Collided") {
        StartRoutine(AnimateGameOver());
        return true;
    }
    if (eventName == "Finished") {
        StartRoutine(EndRoutine());
        return true;
    }
    return false;
}

// The ride is halted before the break-up starts, so FixedUpdate no longer moves the raft under the
// drifting logs. The 2 s wait outlasts the break-up tweens, which take about 1.7 s.
Routine Scene3Controller::AnimateGameOver() {
    moving->Collided();
    crash->Crashed();
    moving->SinkBoat();
    co_await Wait(2.f);
    endPanel->LevelFailed();
}

Routine Scene3Controller::EndRoutine() {
    endPanel->LevelComplete();
    co_await Wait(4.f);
    endPanel->LevelLoad();
    // The manager may be null, so it is checked here.
    if (manager) manager->LevelCompleted();
}

}  // namespace levels::rafting
