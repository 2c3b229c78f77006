/*
 * Runs the steering hint as a looping routine beside a watcher. Start hides the images and
 * launches Demonstrate, which repeats the gesture without end; Update polls MoveTrack and, at the
 * first steer or a stopped ride, replaces the loop with FadeAway. The dismissed_ flag makes that
 * switch happen once.
 */
#include "levels/rafting/SteerHint.h"

#include "levels/rafting/MoveTrack.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace levels::rafting {

using namespace platform;

void SteerHint::Describe(TypeBuilder<SteerHint>& t) {
    t.Field("moving", &SteerHint::moving).Required();
    t.Field("imgHand", &SteerHint::imgHand).Required();
    t.Field("slide", &SteerHint::slide).Range(-2000, 2000);
    t.Field("startDelay", &SteerHint::startDelay).Range(0, 30);
    t.Field("imgArrow", &SteerHint::imgArrow);
}

void SteerHint::Start() {
    auto* rect = imgHand->object().GetComponent<RectTransform>();
    // Without a RectTransform the hand still fades and scales, but does not slide.
    home_ = rect ? rect->anchoredPosition : Vec2{};
    imgHand->SetAlpha(0);
    if (imgArrow) imgArrow->SetAlpha(0);
    StartRoutine(Demonstrate());
}

void SteerHint::Update() {
    // In the test below, rb is null until MoveTrack::Start has run. Without that check, a ride
    // that has not begun would look like a stopped one and dismiss the hint at once.
    if (dismissed_) return;
    // The first steer shows the gesture was understood; a stopped ride needs no hint either.
    if (moving->movingLR != 0 || (moving->rb && !moving->moving)) {
        dismissed_ = true;
        // This must come before FadeAway is started, or it would stop the fade as well.
        StopAllRoutines();
        StartRoutine(FadeAway());
    }
}

Routine SteerHint::Demonstrate() {
    TweenEngine& tw = engine().tweens();
    auto* rect = imgHand->object().GetComponent<RectTransform>();
    SceneObject& hand = imgHand->object();
    co_await Wait(startDelay);
    // One pass takes about 2.5 s: 0.35 to appear, 0.2 to press, 1.25 to slide and hold, 0.7 to
    // lift and pause.
    while (true) {
        // The jump back to the start is not seen, because the hand faded out during the 0.7 s
        // pause of the previous pass.
        if (rect) rect->SetAnchoredPosition(home_);
        hand.SetLocalScale(Vec3::One() * 1.15f);
        tw.FadeTo(*imgHand, 1, 0.25f);
        co_await Wait(0.35f);
        // Press: the hand dips as the finger touches the screen.
        tw.ScaleTo(hand, Vec3::One(), 0.15f, Ease::EaseOutCubic);
        co_await Wait(0.2f);
        // Slide to the side, and stay down there while the raft drifts.
        if (rect) tw.AnchorTo(*rect, home_ + Vec2{slide, 0}, 0.45f, Ease::EaseInOutCubic);
        if (imgArrow) tw.FadeTo(*imgArrow, 0.9f, 0.2f);
        co_await Wait(0.45f + 0.8f);
        // Lift.
        tw.ScaleTo(hand, Vec3::One() * 1.15f, 0.2f);
        tw.FadeTo(*imgHand, 0, 0.3f);
        if (imgArrow) tw.FadeTo(*imgArrow, 0, 0.3f);
        co_await Wait(0.7f);
    }
}

Routine SteerHint::FadeAway() {
    engine().tweens().FadeTo(*imgHand, 0, kFadeSeconds);
    if (imgArrow) engine().tweens().FadeTo(*imgArrow, 0, kFadeSeconds);
    // The objects are switched off only after the fade has had its full time, otherwise they would
    // vanish abruptly.
    co_await Wait(kFadeSeconds);
    imgHand->object().SetActive(false);
    if (imgArrow) imgArrow->object().SetActive(false);
}

}  // namespace levels::rafting
