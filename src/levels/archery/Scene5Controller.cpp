/*
 * Runs the archery round as a chain of routines started by two scene events. DrawArrow brings
 * arrow, camera and target into place for aiming; FireArrow scores and lands the shot, then goes
 * on to NextArrow or RoundOver. The flags drawn, drawing_, released_ and over_ decide which event
 * is acted on, so a repeated event can't start the same step twice. The score marks and the
 * target's effect run in routines of their own beside the shot. The member arrow counts from 1,
 * the vectors from 0.
 */
#include "levels/archery/Scene5Controller.h"

#include <cmath>

#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "levels/archery/SwipeShooting.h"
#include "levels/decor/TrailsEnabler.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiPicture.h"
#include "platform/audio/AudioSystem.h"

namespace levels::archery {

using namespace platform;
using levels::decor::TrailsEnabler;

void Scene5Controller::Describe(TypeBuilder<Scene5Controller>& t) {
    DescribeBase(t);
    t.Field("endPanel", &Scene5Controller::endPanel).Required();
    t.Field("camera", &Scene5Controller::camera).Required();
    t.Field("startCameraLocation", &Scene5Controller::startCameraLocation);
    t.Field("drawnCameraLocation", &Scene5Controller::drawnCameraLocation);
    t.Field("arrows", &Scene5Controller::arrows).Required();
    t.Field("startArrowLocation", &Scene5Controller::startArrowLocation);
    t.Field("drawnArrowLocation", &Scene5Controller::drawnArrowLocation);
    t.Field("playerTarget", &Scene5Controller::playerTarget).Required();
    t.Field("startTargetPosition", &Scene5Controller::startTargetPosition);
    t.Field("goTarget", &Scene5Controller::goTarget).Required();
    t.Field("swipe", &Scene5Controller::swipe).Required();
    t.Field("targetScore", &Scene5Controller::targetScore).Required();
    t.Field("hitTracking", &Scene5Controller::hitTracking).Required();
    t.Field("hitColor", &Scene5Controller::hitColor);
    t.Field("missColor", &Scene5Controller::missColor);
    t.Field("hitPicture", &Scene5Controller::hitPicture);
    t.Field("missPicture", &Scene5Controller::missPicture);
    t.Field("goPullHint", &Scene5Controller::goPullHint);
    t.Field("goAimHint", &Scene5Controller::goAimHint);
}

void Scene5Controller::Start() {
    GetGameManager();
    camera->object().SetPosition(startCameraLocation);
    drawn = false;
    hits = 0;
    arrow = 1;
    firingArrow = arrows.empty() ? nullptr : arrows[0];

    // What the scene data must hold beyond present references; without it the level cannot
    // be played, so it says so once and refuses every shot.
    std::string scene = object().scene() ? object().scene()->name() : std::string("?");
    std::string file = engine().SceneFile(scene).filename().string();
    std::string where = (file.empty() ? scene : file) + ": object \"" + object().path() + "\", Scene5Controller";
    if (arrows.empty()) {
        engine().log().Error(where + ", field \"arrows\": needs at least one arrow");
        // over_ blocks DrawArrow, and FireArrow needs drawn, which DrawArrow sets, so this one
        // flag stops all play.
        over_ = true;
    }
    // A missing TrailsEnabler is logged but does not stop the round: FireArrow just leaves out the
    // trail.
    for (size_t i = 0; i < arrows.size(); ++i)
        if (arrows[i] && !arrows[i]->GetComponent<TrailsEnabler>())
            engine().log().Error(where + ", field \"arrows\": entry " + std::to_string(i) + " (\"" + arrows[i]->path() +
                                 "\") has no TrailsEnabler");
    if (hitTracking.size() < arrows.size()) {
        engine().log().Error(where + ", field \"hitTracking\": " + std::to_string(hitTracking.size()) +
                             " marks for " + std::to_string(arrows.size()) + " arrows");
        over_ = true;
    }
    ShowHints(!over_, false);
}

bool Scene5Controller::OnSceneEvent(const std::string& eventName, const std::string&) {
    // drawn stays false during the 0.9 s of the draw, so drawing_ has to cover that time.
    if (eventName == "DrawArrow" && !drawn && !drawing_ && !over_) StartRoutine(DrawArrow());
    // drawn stays true until the shot is fully dealt with, so released_ is what refuses a second
    // release in flight.
    if (eventName == "FireArrow" && drawn && !released_) StartRoutine(FireArrow());
    return true;
}

void Scene5Controller::ShowHints(bool pull, bool aim) {
    if (goPullHint) goPullHint->SetActive(pull);
    if (goAimHint) goAimHint->SetActive(aim);
}

Routine Scene5Controller::DrawArrow() {
    drawing_ = true;
    ShowHints(false, false);
    TweenEngine& tw = engine().tweens();
    tw.MoveLocalTo(*firingArrow, drawnArrowLocation, 0.6f, Ease::Linear);
    tw.MoveTo(camera->object(), drawnCameraLocation, 1.f, Ease::EaseOutCubic);
    tw.MoveTo(*playerTarget, startTargetPosition, 0.8f, Ease::EaseInOutBack);
    // By 0.9 s the arrow (0.6 s) and the target (0.8 s) have arrived, while the camera is still in
    // the last tenth of its move when aiming opens.
    co_await Wait(0.9f);
    drawing_ = false;
    drawn = true;
    swipe->ArrowDrawn();
    ShowHints(false, true);
}

// Turns the aim's distance from the bullseye into a place in the target's local space. x is 0, so
// arrows come to rest on the target's own plane wherever they land across it.
Vec3 Scene5Controller::LandingOffset(Vec3 aim) {
    float y = (aim.y - kBullseyeY) * kScaleY;
    float z = (aim.z - kBullseyeZ) * kScaleZ;
    return {0, y, z};
}

// Judges the same point that the arrow flies to, so score and picture agree. A landing exactly on
// the radius is a miss.
bool Scene5Controller::IsHit(Vec3 landing) {
    return std::sqrt(landing.y * landing.y + landing.z * landing.z) < kBullseyeRadius;
}

Routine Scene5Controller::FireArrow() {
    released_ = true;
    ShowHints(false, false);
    SceneObject* shot = firingArrow;
    TrailsEnabler* trails = shot->GetComponent<TrailsEnabler>();
    // The landing point is local to the target, so the arrow has to be its child before the
    // flight. Leaving the bow also makes BowString stop following this arrow.
    shot->SetParent(goTarget, true);
    // Read once at release, so any later movement of the aim does not change the shot.
    Vec3 aim = playerTarget->position();
    Vec3 landing = LandingOffset(aim);
    bool hit = IsHit(landing);
    // Recorded sessions show each shot: which arrow, where the aim stood, and the score.
    engine().trace().Write("archery-shot", {{"arrow", arrow}, {"aimY", aim.y}, {"aimZ", aim.z}, {"hit", hit}});
    if (trails) trails->TrailsEnabled(true);
    AudioSystem::Play(engine(), "arrow_release");
    // The result is settled before the flight, but both routines wait 1 s first, so nothing shows
    // before the arrow lands at 0.5 s.
    if (hit) {
        ++hits;
        StartRoutine(TargetRecord(true));
        StartRoutine(TargetScored());
    } else {
        StartRoutine(TargetRecord(false));
    }
    engine().tweens().MoveLocalTo(*shot, landing, 0.5f);
    co_await Wait(0.5f);
    // Every arrow thuds into the boss; a miss lands softer, off the gold.
    AudioSystem::Play(engine(), "arrow_hit", {.volume = hit ? 1.f : 0.6f});

    if (trails) trails->TrailsEnabled(false);
    engine().tweens().MoveTo(camera->object(), startCameraLocation, 0.5f, Ease::EaseOutCubic);
    co_await Wait(0.5f);

    // arrow is the number of the shot just made: with three arrows, 1 and 2 lead to NextArrow and
    // 3 ends the round.
    if (arrow < static_cast<int>(arrows.size())) {
        StartRoutine(NextArrow());
        swipe->ArrowReloaded();
    } else {
        over_ = true;
        StartRoutine(RoundOver());
    }
    // Cleared last, once NextArrow has been started or over_ is set, so that a new draw is refused
    // until then.
    drawn = false;
    released_ = false;
}

Routine Scene5Controller::TargetRecord(bool hit) {
    // Read before the wait, because FireArrow reaches NextArrow, which raises arrow, after about
    // the same 1 s. Read later, it could point to the next arrow's mark. The first arrow gives
    // index 0.
    size_t n = static_cast<size_t>(arrow - 1);
    co_await Wait(1.f);
    Image* mark = n < hitTracking.size() ? hitTracking[n] : nullptr;
    if (!mark) co_return;
    engine().tweens().ScaleTo(mark->object(), {1.2f, 1.2f, 1.2f}, 1.f);
    mark->color = hit ? hitColor : missColor;
    if (const UiPicture* p = hit ? hitPicture : missPicture) mark->SetPicture(p);
    // As long as the growth to 1.2, so the mark reaches full size before it shrinks back.
    co_await Wait(1.f);
    engine().tweens().ScaleTo(mark->object(), {1, 1, 1}, 0.5f);
}

Routine Scene5Controller::TargetScored() {
    // The same wait as in TargetRecord, so the effect plays as the mark begins to grow.
    co_await Wait(1.f);
    targetScore->Play();
}

Routine Scene5Controller::NextArrow() {
    // Before it is raised, arrow is also the index of the next entry: after shot 1, arrows[1] is
    // the second arrow. FireArrow has already checked that there is one.
    firingArrow = arrows[static_cast<size_t>(arrow)];
    ++arrow;
    firingArrow->SetActive(true);
    ShowHints(true, false);
    co_await Wait(0.1f);
}

Routine Scene5Controller::RoundOver() {
    // Every arrow has to hit: two out of three is a lost round.
    if (hits == static_cast<int>(arrows.size())) {
        endPanel->LevelComplete();
        // Leaves the completed panel on its own for 4 s before LevelLoad is called.
        co_await Wait(4.f);
        endPanel->LevelLoad();
        if (manager) manager->LevelCompleted();
        co_await Wait(0.1f);
    } else {
        endPanel->LevelFailed();
        engine().log().Line("PLAYER LOST");
        co_await Wait(0.1f);
    }
}

}  // namespace levels::archery
