/*
 * Runs the survival level as a chain of scene events: all pieces dropped brings up the swipe
 * stage, swiping spins the stick and shows smoke, and completed swipes light the fire. A bad drop
 * is only remembered in wasBadDropped, which EndRoutine reads after the fire is lit to choose
 * between winning and failing. StopSmoke serves both a cancelled and a completed swipe run.
 */
#include "levels/survival/Scene1Controller.h"

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "levels/decor/SpinnerY.h"
#include "platform/core/Engine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/tween/TweenEngine.h"

namespace levels::survival {

using namespace platform;

void Scene1Controller::Describe(TypeBuilder<Scene1Controller>& t) {
    DescribeBase(t);
    t.Field("goDragDrop", &Scene1Controller::goDragDrop).Required();
    t.Field("goSwipe", &Scene1Controller::goSwipe).Required();
    t.Field("goSmoke", &Scene1Controller::goSmoke).Required();
    t.Field("goFire", &Scene1Controller::goFire).Required();
    t.Field("endPanel", &Scene1Controller::endPanel).Required();
    t.Field("spinStick", &Scene1Controller::spinStick).Required();
    t.Field("goFailSmoke", &Scene1Controller::goFailSmoke).Required();
    t.Field("goFailFire", &Scene1Controller::goFailFire).Required();
    t.Field("goFireFail", &Scene1Controller::goFireFail).Required();
    t.Field("goTentFail", &Scene1Controller::goTentFail).Required();
}

bool Scene1Controller::OnSceneEvent(const std::string& eventName, const std::string&) {
    // Once the fire is lit the outcome is settled: a repeated completion, or a late swipe,
    // must neither end the level twice nor bring the drill smoke back.
    if (ending_) return true;
    if (eventName == "DroppedAll") {
        goDragDrop->SetActive(false);
        goSwipe->SetActive(true);
    } else if (eventName == "SwipesStarted") {
        goSmoke->SetActive(true);
        spinStick->IsSpinning = true;
    } else if (eventName == "SwipesCancelled") {
        spinStick->IsSpinning = false;
        StartRoutine(StopSmoke());
    } else if (eventName == "SwipesCompleted") {
        // Set before the routines start, so events that arrive while they wait are swallowed
        // above.
        ending_ = true;
        spinStick->IsSpinning = false;
        spinStick->object().SetActive(false);
        goSwipe->SetActive(false);
        goFire->SetActive(true);
        StartRoutine(StopSmoke());
        StartRoutine(EndRoutine());
    } else if (eventName == "DroppedBad") {
        // One bad piece is enough to fail, but play goes on as normal until the fire is lit.
        wasBadDropped = true;
    }
    // Unknown event names are also reported as handled.
    return true;
}

Routine Scene1Controller::StopSmoke() {
    if (auto* smoke = goSmoke->GetComponent<ParticleEffect>()) smoke->StopEmitting();
    // Smoke already in the air gets two seconds to thin out before the object is hidden.
    co_await Wait(2.f);
    goSmoke->SetActive(false);
    // Ready to emit again when the next counted swipe shows it.
    ParticleEffect::PlayAll(*goSmoke);
}

Routine Scene1Controller::EndRoutine() {
    // A win shows its panel at once, then leaves it up for 4 s before the load and the report to
    // the manager.
    if (!wasBadDropped) {
        endPanel->LevelComplete();
        co_await Wait(4.f);
        endPanel->LevelLoad();
        if (manager) manager->LevelCompleted();
        co_return;
    }
    // A failure is played out first: the fail fire and smoke appear, 0.3 s later the goFireFail
    // objects shrink away and the goTentFail objects appear, and the panel follows about 4.3 s
    // after the start. The manager is not told of a completed level here.
    goFailFire->SetActive(true);
    goFailSmoke->SetActive(true);
    co_await Wait(0.3f);
    TweenEngine& tw = engine().tweens();
    for (SceneObject* o : goFireFail) tw.ScaleTo(*o, {0, 0, 0}, 0.2f);
    for (SceneObject* o : goTentFail) o->SetActive(true);
    co_await Wait(4.f);
    endPanel->LevelFailed();
}

}  // namespace levels::survival
