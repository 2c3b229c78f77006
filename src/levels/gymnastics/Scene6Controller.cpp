/*
 * Runs the level as a loop of up to three scouts. MakePlayer puts one at the start, Update swings
 * the needle, a "Tap" freezes it and hands the scout its jump height through StartRun, and the
 * scout's "CompletedRun" event either ends the level or begins the next turn. playerCount,
 * launched_ and completed_ count scouts made, sent and landed, and comparing them is what rejects
 * taps and reports that come out of turn. ended_ closes the level after the first failure or the
 * third good landing.
 */
#include "levels/gymnastics/Scene6Controller.h"

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sky.h"
#include "platform/scenefile/Template.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPicture.h"

namespace levels::gymnastics {

using namespace platform;

void Scene6Controller::Describe(TypeBuilder<Scene6Controller>& t) {
    DescribeBase(t);
    t.Field("endPanel", &Scene6Controller::endPanel).Required();
    t.Field("templatePlayer", &Scene6Controller::templatePlayer).Required();
    t.Field("movePoints", &Scene6Controller::movePoints).Required();
    t.Field("partReadyPlayer", &Scene6Controller::partReadyPlayer).Required();
    t.Field("mainCam", &Scene6Controller::mainCam).Required();
    t.Field("controls", &Scene6Controller::controls).Required();
    t.Field("partPlayerLanded", &Scene6Controller::partPlayerLanded).Required();
    t.Field("animTrampoline", &Scene6Controller::animTrampoline).Required();
    t.Field("goBalloon", &Scene6Controller::goBalloon).Required();
    t.Field("arrow", &Scene6Controller::arrow).Required();
    t.Field("arrowBackground", &Scene6Controller::arrowBackground).Required();
    // These two limits are static members, so one value serves every instance of the controller.
    t.SharedField("maxRot", &Scene6Controller::maxRot);
    t.SharedField("minRot", &Scene6Controller::minRot);
    t.Field("touchLow", &Scene6Controller::touchLow).Required();
    t.Field("touchMid", &Scene6Controller::touchMid).Required();
    t.Field("touchHigh", &Scene6Controller::touchHigh).Required();
}

void Scene6Controller::Start() {
    GetGameManager();
    if (manager && manager->_skybox && manager->_skybox->sun) manager->_skybox->sun->SetEulerAngles({100, 0, 0});
    stackGO = {};
    stackScript = {};
    // A short path cannot be run; say so once instead of failing on the first tap.
    pathReady_ = movePoints.size() >= kWaypoints;
    for (SceneObject* p : movePoints)
        if (!p) pathReady_ = false;
    if (!pathReady_)
        engine().log().Error(object().path() + ": Scene6Controller.movePoints: needs " + std::to_string(kWaypoints) +
                             " waypoints (start, run-up, run-up, trampoline, stack), has " +
                             std::to_string(movePoints.size()));
    // With an unusable path this makes nothing, playerCount stays 0 and Waiting() stays false, so
    // the controls never open and taps are ignored.
    MakePlayer();
    stopped = true;
    TweenEngine& tw = engine().tweens();
    tw.MoveAxisTo(mainCam->object(), 0, -23, 0);
    tw.MoveAxisTo(mainCam->object(), 2, -19, 0);
    StartRoutine(StartSceneAnim());
    tw.MoveTo(*goBalloon, {304, 141, -5}, 80);
}

void Scene6Controller::Update() {
    if (stopped) return;
    // The needle moves 2 per Update. From 40 it reaches -40 after 40 updates; the next one would
    // give -42, so it is held at -40 and turned round.
    if (directionUp) {
        curRot -= moveAmt;
        if (curRot < minRot) {
            curRot = minRot;
            directionUp = false;
        }
    } else {
        curRot += moveAmt;
        if (curRot > maxRot) {
            curRot = maxRot;
            directionUp = true;
        }
    }
    arrow->object().SetEulerAngles({0, 0, curRot});
}

Routine Scene6Controller::StartSceneAnim() {
    co_await Wait(4.f);
    TweenEngine& tw = engine().tweens();
    tw.MoveAxisTo(mainCam->object(), 0, -25, 3, Ease::EaseInOutQuart);
    tw.MoveAxisTo(mainCam->object(), 2, 17.8f, 3, Ease::EaseInOutQuart);
    // The delay matches the 3 s camera move. Counted from Start, the panel begins to open after
    // about 7 s and the needle is freed about 1 s later.
    StartRoutine(PlayerControlsShowAnim(3));
}

Routine Scene6Controller::PlayerControlsShowAnim(float delay) {
    co_await Wait(delay);
    // A tap may launch the waiting scout before the panel opens or while it opens (the needle
    // is freed at once after a good landing): that scout must not be sent again, so the panel
    // stays closed and the needle frozen until its run has come down.
    if (!Waiting()) co_return;
    engine().tweens().ScaleAxisTo(controls->object(), 0, 1, 1);
    co_await Wait(1.f);
    if (Waiting()) stopped = false;
}

Routine Scene6Controller::PlayerControlsHideAnim() {
    stopped = true;
    engine().tweens().ScaleAxisTo(controls->object(), 0, 0, 1);
    co_await Wait(1.f);
}

Routine Scene6Controller::EndRoutine() {
    endPanel->LevelComplete();
    co_await Wait(4.f);
    endPanel->LevelLoad();
    if (manager) manager->LevelCompleted();
}

bool Scene6Controller::Waiting() const { return launched_ < playerCount && !ended_; }

// Makes every scout created so far go limp, including one still waiting at the start. Unused slots
// are null and skipped, and a scout that is already limp ignores the call.
void Scene6Controller::RagDollCollison() {
    for (SceneObject* s : stackGO) {
        if (!s) continue;
        if (RagDollMaker* maker = s->GetComponent<RagDollMaker>()) maker->TurnOnRagDoll();
    }
}

void Scene6Controller::MakePlayer() {
    // making stays true from here until a good landing clears it, so a repeated call cannot put a
    // second scout at the start. The count check stops a fourth, which would have no slot in the
    // arrays.
    if (playerCount > 2 || making || !pathReady_) return;
    making = true;
    arrowBackground->SetPicture(playerCount == 0 ? touchLow : playerCount == 1 ? touchMid : touchHigh);
    SceneObject* made = engine().Instantiate(*templatePlayer, movePoints[0]->position(), Quat::Identity());
    // The slot is taken before the count goes up, so scout number i sits at index i and the newest
    // one is always at playerCount - 1.
    const size_t i = static_cast<size_t>(playerCount);
    stackGO[i] = made;
    stackScript[i] = made ? made->GetComponent<StackingPlayerAnimation>() : nullptr;
    if (made && !stackScript[i])
        engine().log().Error(object().path() + ": Scene6Controller.templatePlayer: the scout has no StackingPlayerAnimation");
    ++playerCount;
    animTrampoline->SetBool("isBounce", false);
    partReadyPlayer->object().SetActive(true);
}

bool Scene6Controller::OnSceneEvent(const std::string& eventName, const std::string& args) {
    if (eventName == "Tap" && !stopped) {
        // Only a scout that waits is sent, and each one only once.
        if (Waiting()) {
            stopped = true;
            StartRoutine(PlayerControlsHideAnim());
            partReadyPlayer->object().SetActive(false);
            // Catching up with playerCount makes Waiting() false, so a second tap cannot send the
            // same scout again.
            launched_ = playerCount;
            if (StackingPlayerAnimation* r = stackScript[static_cast<size_t>(playerCount - 1)])
                r->StartRun(this, playerCount - 1, JumpHeightNow());
        }
    }
    if (eventName == "Trampoline") animTrampoline->SetBool("isBounce", true);
    // A report counts only while a launched run is still open, so a repeated one cannot advance
    // the stack twice.
    if (eventName == "CompletedRun" && completed_ < launched_ && !ended_) {
        ++completed_;
        // Comes before the result is examined, so the first scout sets off this effect whether its
        // landing is good or not.
        if (playerCount == 1) partPlayerLanded->Play();
        if (args != "Good") {
            ended_ = true;
            endPanel->LevelFailed();
        } else if (playerCount > 2) {
            ended_ = true;
            StartRoutine(EndRoutine());
        } else {
            // The order matters: making must be cleared or MakePlayer returns at once, and the new
            // scout must exist before PlayerControlsShowAnim, which gives up when nobody is
            // waiting.
            making = false;
            MakePlayer();
            StartRoutine(PlayerControlsShowAnim(0));
            stopped = false;
        }
    }
    return true;
}

}  // namespace levels::gymnastics
