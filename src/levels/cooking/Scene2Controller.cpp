#include "levels/cooking/Scene2Controller.h"

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "platform/core/Engine.h"

namespace levels::cooking {

using namespace platform;

void Scene2Controller::Describe(TypeBuilder<Scene2Controller>& t) {
    DescribeBase(t);
    t.Field("goDragDrop", &Scene2Controller::goDragDrop).Required();
    t.Field("goSmoke", &Scene2Controller::goSmoke).Required();
    t.Field("goFire", &Scene2Controller::goFire).Required();
    t.Field("endPanel", &Scene2Controller::endPanel).Required();
}

bool Scene2Controller::OnSceneEvent(const std::string& eventName, const std::string&) {
    // The first completed fire wins; a second "DroppedAll" (a zone without a drop order sends
    // one per piece) must not end the level again and skip the next badge.
    if (eventName != "DroppedAll" || won_) return true;
    won_ = true;
    goDragDrop->SetActive(false);
    goSmoke->SetActive(true);
    goFire->SetActive(true);
    StartRoutine(EndRoutine());
    return true;
}

Routine Scene2Controller::EndRoutine() {
    endPanel->LevelComplete();
    co_await Wait(4.f);
    endPanel->LevelLoad();
    if (manager) manager->LevelCompleted();
}

}  // namespace levels::cooking
