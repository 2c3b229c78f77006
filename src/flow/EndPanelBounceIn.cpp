/*
 * Stages the result panel at the end of a level. Start records where the parts rest and then moves
 * them to a hidden pose. LevelComplete and LevelFailed fill in the text, pictures and colours, set
 * won_, and both start AnimatePanel, which brings the parts back to the recorded places. LevelLoad
 * slides the panel away, while RetryLevelClicked hides it and asks the level controller to
 * restart.
 */
#include "flow/EndPanelBounceIn.h"

#include "flow/SceneControllerParent.h"
#include "flow/StandaloneLevel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPicture.h"

namespace flow {

using namespace platform;

void EndPanelBounceIn::Describe(TypeBuilder<EndPanelBounceIn>& t) {
    t.Field("imgFullFadeBackground", &EndPanelBounceIn::imgFullFadeBackground);
    t.Field("goPanel", &EndPanelBounceIn::goPanel).Required();
    t.Field("goTextPanel", &EndPanelBounceIn::goTextPanel).Required();
    t.Field("goBadgePanel", &EndPanelBounceIn::goBadgePanel).Required();
    t.Field("goWonLostPanel", &EndPanelBounceIn::goWonLostPanel).Required();
    t.Field("tmpMessage", &EndPanelBounceIn::tmpMessage).Required();
    t.Field("imgBackgroundBadge", &EndPanelBounceIn::imgBackgroundBadge).Required();
    t.Field("imgWonLost", &EndPanelBounceIn::imgWonLost).Required();
    t.Field("particles", &EndPanelBounceIn::particles).Required();
    t.Field("successText", &EndPanelBounceIn::successText);
    t.Field("failText", &EndPanelBounceIn::failText);
    t.Field("failImage", &EndPanelBounceIn::failImage).Required();
    t.Field("successImage", &EndPanelBounceIn::successImage).Required();
    t.Field("hasRetry", &EndPanelBounceIn::hasRetry);
    t.Field("goRetryButton", &EndPanelBounceIn::goRetryButton);
    t.Field("imgBadge", &EndPanelBounceIn::imgBadge);
    t.Field("lostBadgeColor", &EndPanelBounceIn::lostBadgeColor);
    t.Field("goNotYet", &EndPanelBounceIn::goNotYet);
    t.Operation("RetryLevelClicked", &EndPanelBounceIn::RetryLevelClicked);
}

void EndPanelBounceIn::Start() {
    if (SceneObject* scripts = engine().Find(SceneControllerParent::kSceneScripts))
        sp = scripts->GetComponent<SceneControllerParent>();
    if (imgFullFadeBackground) imgFullFadeBackground->object().SetActive(false);
    goPanel->SetActive(false);
    // Remembered before a loss can tint the picture, so a later win can restore it.
    if (imgBadge) badgeColor_ = imgBadge->color;
    if (goNotYet) goNotYet->SetActive(false);
    // Both resting places must be read before the tweens below move the parts, since AnimatePanel
    // uses them as its targets.
    tBadgeLocation = goBadgePanel->position();
    tTextLocation = goTextPanel->position();
    TweenEngine& tw = engine().tweens();
    const float h = static_cast<float>(engine().screen().height);
    // Zero-length tweens set the hidden pose: the badge goes to y = h with no width, the text to y
    // = -h, and the won or lost panel is flattened to no height.
    tw.MoveAxisTo(*goBadgePanel, 1, h, 0);
    tw.ScaleAxisTo(*goBadgePanel, 0, 0, 0);
    tw.MoveAxisTo(*goTextPanel, 1, -h, 0);
    tw.ScaleAxisTo(*goWonLostPanel, 1, 0, 0);
}

void EndPanelBounceIn::LevelComplete() {
    if (goRetryButton) goRetryButton->SetActive(false);
    tmpMessage->text = successText;
    imgWonLost->picture = successImage;
    for (SceneObject* p : particles) p->SetActive(true);
    // A win can follow a failed try on the same panel, so the loss tint and the goNotYet object
    // are undone here.
    if (imgBadge) imgBadge->color = badgeColor_;
    if (goNotYet) goNotYet->SetActive(false);
    won_ = true;
    StartRoutine(AnimatePanel());
}

void EndPanelBounceIn::LevelFailed() {
    tmpMessage->text = failText;
    imgWonLost->picture = failImage;
    if (hasRetry && goRetryButton) goRetryButton->SetActive(true);
    if (imgBadge) imgBadge->color = lostBadgeColor;
    if (goNotYet) goNotYet->SetActive(true);
    won_ = false;
    StartRoutine(AnimatePanel());
}

void EndPanelBounceIn::LevelLoad() {
    StartRoutine(AnimateRemovePanel(goPanel));
    // Without the map nothing closes the level: offer to play it again instead.
    if (sp && !sp->manager && engine().system<StandaloneLevel>()) StartRoutine(OfferRestartAfterSlide());
}

Routine EndPanelBounceIn::OfferRestartAfterSlide() {
    // Equals the 0.5 s slide in AnimateRemovePanel, so the offer comes once the panel has left.
    co_await Wait(0.5f);
    if (auto* host = engine().system<StandaloneLevel>()) host->OfferRestart();
}

void EndPanelBounceIn::RetryLevelClicked() {
    goPanel->SetActive(false);
    // Without a level controller there is nothing to restart.
    if (sp) sp->RestartLevel();
}

Routine EndPanelBounceIn::AnimatePanel() {
    TweenEngine& tw = engine().tweens();
    // Read from y because Start collapsed the badge's x scale to 0; r is the size the final pop
    // settles at.
    const float r = goBadgePanel->localScale().y;
    co_await Wait(0.3f);

    if (imgFullFadeBackground) {
        imgFullFadeBackground->SetAlpha(0);
        imgFullFadeBackground->object().SetActive(true);
        tw.FadeTo(*imgFullFadeBackground, 0.2f, 0.5f);
    }
    co_await Wait(0.5f);

    goPanel->SetActive(true);
    // Reached 0.8 s after the routine starts (0.3 + 0.5), by which time the caller has set won_.
    AudioSystem::Play(engine(), won_ ? "win" : "lose", {.duck = true});
    tw.MoveTo(*goBadgePanel, tBadgeLocation, 1.5f, Ease::EaseOutBounce);
    tw.ScaleAxisTo(*goBadgePanel, 0, 1, 0.5f);
    co_await Wait(0.5f);

    tw.MoveTo(*goTextPanel, tTextLocation, 2.f, Ease::EaseOutBounce);
    // Closing the width to 0 and opening it again below makes the badge appear to turn over while
    // it is still bouncing into place.
    tw.ScaleAxisTo(*goBadgePanel, 0, 0, 0.5f);
    co_await Wait(0.5f);

    tw.ScaleAxisTo(*goBadgePanel, 0, 1, 0.5f);
    co_await Wait(0.5f);

    co_await Wait(0.2f);

    // Starts 2.5 s into the routine and lasts 1 s, so it is still running when the routine ends at
    // 2.7 s.
    tw.ScaleAxisTo(*goWonLostPanel, 1, 1, 1.f);
    tw.ScaleTo(*goBadgePanel, Vec3::One() * 1.1f, 0.1f);
    co_await Wait(0.1f);

    // Sets all three axes to r, which also brings x back in line with y after the width tweens.
    tw.ScaleTo(*goBadgePanel, Vec3::One() * r, 0.1f);
    co_await Wait(0.1f);
}

Routine EndPanelBounceIn::AnimateRemovePanel(SceneObject* panel) {
    engine().tweens().MoveAxisTo(*panel, 1, 1900, 0.5f);
    co_await Wait(0.5f);
}

}  // namespace flow
