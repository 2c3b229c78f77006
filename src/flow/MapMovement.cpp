/*
 * Moves the camera along the badge posts and drops the play panel in at each stop. A stop is a
 * camera glide, a wait and the panel drop, which records lastBadge; a win first awards the badge
 * at lastBadge, then travels on or ends in the finale. Start has to run first, because later moves
 * are computed from the camera offset and panel position it captures. BadgePosts and badgeDatas
 * are parallel lists, indexed by the same badge id.
 */
#include "flow/MapMovement.h"

#include "flow/EarnBadge.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Picture.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace flow {

using namespace platform;

void MapMovement::Describe(TypeBuilder<MapMovement>& t) {
    t.Field("goPlayPanel", &MapMovement::goPlayPanel).Required();
    t.Field("mainCamera", &MapMovement::mainCamera).Required();
    t.Field("earnBadge", &MapMovement::earnBadge).Required();
    t.Field("BadgeParticles", &MapMovement::BadgeParticles);
    t.Field("BadgePosts", &MapMovement::BadgePosts).Required();
    t.Field("imgBadge", &MapMovement::imgBadge).Required();
    t.Field("tmpBadgeName", &MapMovement::tmpBadgeName).Required();
    t.Field("tmpBadgeInstructions", &MapMovement::tmpBadgeInstructions).Required();
    t.Field("goFinale", &MapMovement::goFinale);
    t.Field("finaleParticles", &MapMovement::finaleParticles);
    t.Field("goCannotOpen", &MapMovement::goCannotOpen);
    t.Operation("TestMoveWon", &MapMovement::TestMoveWon);
}

void MapMovement::Start() {
    // The scene's layout of camera and first post sets the offset for every post. With the camera
    // at (0, 5, -10) and post 0 at the origin, a post at (30, 0, 0) puts the camera at (30, 5,
    // -10).
    cameraDelta = mainCamera->object().position() - BadgePosts[0]->position();
    // Must be read before GetReadyToEarnBadge parks the panel, or the parked height would become
    // its resting height.
    playPanelStart = goPlayPanel->position();
    LoadBadgeData();
    GetReadyToEarnBadge();
    if (goFinale) goFinale->SetActive(false);
    if (goCannotOpen) goCannotOpen->SetActive(false);
    StartRoutine(MoveToBadge(0));
}

// The order must match BadgePosts, since one id selects both the post and its text.
void MapMovement::LoadBadgeData() {
    badgeDatas = {
        {"Wilderness Survival", "Build the fire and swipe to start it"},
        {"Outdoor Cooking", "Build the fire and roast the meat to cook it"},
        {"Whitewater Rafting", "Swipe left and right to navigate through the rapids"},
        {"Engineering", "Make your Soapbox Cart and race to the finish line"},
        {"Archery", "Pull back to knock your arrow and hit three bullseyes to win"},
        {"Gymnastics", "Stack three scouts high with perfectly timed taps"},
    };
}

// The id must be valid in both lists; it is not checked here. A post without a sprite leaves the
// previous picture on the panel.
void MapMovement::LoadBadgePanel(int badgeId) {
    if (auto* sprite = BadgePosts[static_cast<size_t>(badgeId)]->GetComponentInChildren<SpriteRenderer>())
        imgBadge->picture = sprite->picture;
    tmpBadgeName->text = badgeDatas[static_cast<size_t>(badgeId)].badgeName;
    tmpBadgeInstructions->text = badgeDatas[static_cast<size_t>(badgeId)].badgeInstructions;
}

void MapMovement::GetReadyToPlay() { goPlayPanel->SetActive(false); }

// Parks the hidden panel above its resting place so that the next drop has a height to fall from:
// a resting y of 120 parks at 920.
void MapMovement::GetReadyToEarnBadge() {
    goPlayPanel->SetActive(false);
    engine().tweens().MoveAxisTo(*goPlayPanel, 1, playPanelStart.y + kParkHeight, 0);
}

void MapMovement::TravelTo(int badgeId) {
    Vec3 target = BadgePosts[static_cast<size_t>(badgeId)]->position() + cameraDelta;
    // The first travel starts where the camera already is: no glide to hear.
    if (Vec3::Distance(target, mainCamera->object().position()) > 0.5f) AudioSystem::Play(engine(), "travel");
    // The glide takes 2 seconds but callers wait only 1.5, so the panel starts to fall while the
    // camera is still settling.
    engine().tweens().MoveTo(mainCamera->object(), target, 2.f, Ease::EaseInOutCubic);
}

void MapMovement::DropPanelIn(int badgeId) {
    LoadBadgePanel(badgeId);
    goPlayPanel->SetActive(true);
    engine().tweens().MoveAxisTo(*goPlayPanel, 1, playPanelStart.y, 1.f, Ease::EaseOutBounce);
    AudioSystem::Play(engine(), "panel");
    // Set at the drop, not when travel begins, so during the award it still means the badge just
    // won.
    lastBadge = badgeId;
}

Routine MapMovement::MoveToBadge(int badgeId) {
    TravelTo(badgeId);
    co_await Wait(1.5f);
    DropPanelIn(badgeId);
}

// The badge awarded is lastBadge; badgeId is the next stop. With six posts, winning badge 5 passes
// 6, which is out of range and leads to the finale.
Routine MapMovement::MoveToBadgeOnCompletion(int badgeId) {
    earnBadge->EarnStart(BadgePosts[static_cast<size_t>(lastBadge)]);
    co_await Wait(2.5f);
    // Past the last post there is nowhere to travel: the trail ends with the finale.
    if (badgeId < 0 || static_cast<size_t>(badgeId) >= BadgePosts.size() || static_cast<size_t>(badgeId) >= badgeDatas.size()) {
        ShowFinale();
        co_return;
    }
    TravelTo(badgeId);
    co_await Wait(1.5f);
    DropPanelIn(badgeId);
}

void MapMovement::TestMoveWon() {
    GetReadyToEarnBadge();
    StartRoutine(MoveToBadgeOnCompletion(lastBadge + 1));
}

// Grayscale 0 shows a post in colour and 1 shows it grey; clearing all of them also covers posts
// that were never awarded.
void MapMovement::ShowFinale() {
    finaleShown_ = true;
    engine().log().Line("All six badges earned!");
    for (SceneObject* post : BadgePosts)
        if (auto* sprite = post->GetComponentInChildren<SpriteRenderer>()) sprite->material().SetFloat(EarnBadge::kGrayscale, 0);
    if (goFinale) goFinale->SetActive(true);
    for (ParticleEffect* p : finaleParticles) p->Play();
}

void MapMovement::PlayAgain() {
    finaleShown_ = false;
    if (goFinale) goFinale->SetActive(false);
    for (ParticleEffect* p : finaleParticles) p->StopEmitting();
    GetReadyToEarnBadge();
    for (SceneObject* post : BadgePosts)
        if (auto* sprite = post->GetComponentInChildren<SpriteRenderer>()) sprite->material().SetFloat(EarnBadge::kGrayscale, 1);
    lastBadge = 0;
    StartRoutine(MoveToBadge(0));
}

// Pending routines are stopped first, or an earlier journey could still drop its own panel after
// the jump. A jump to 3 colours posts 0, 1 and 2 and leaves the others as they are.
void MapMovement::JumpToBadge(int badgeId) {
    StopAllRoutines();
    GetReadyToEarnBadge();
    for (int i = 0; i < badgeId; ++i)
        if (auto* sprite = BadgePosts[static_cast<size_t>(i)]->GetComponentInChildren<SpriteRenderer>())
            sprite->material().SetFloat(EarnBadge::kGrayscale, 0);
    lastBadge = badgeId;
    StartRoutine(MoveToBadge(badgeId));
}

// The camera stays where it is; parking the panel first lets it fall in again.
void MapMovement::BringBackPlayPanel() {
    GetReadyToEarnBadge();
    DropPanelIn(lastBadge);
}

}  // namespace flow

namespace flow {

// The routine uses the card without a null check, so the test belongs here.
void MapMovement::ShowCannotOpen() {
    if (goCannotOpen) StartRoutine(CannotOpenCard());
}

Routine MapMovement::CannotOpenCard() {
    // A second failure while the card is up keeps it up for its own full time.
    const int show = ++cannotOpenShows_;
    goCannotOpen->SetActive(true);
    co_await Wait(kCannotOpenSeconds);
    // Shown at 0 and again at 2 seconds, the first routine wakes at 3.5, finds the counter at 2
    // instead of 1 and leaves the card; the second hides it at 5.5.
    if (show == cannotOpenShows_) goCannotOpen->SetActive(false);
}

}  // namespace flow
