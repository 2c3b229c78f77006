#include "input/DragDrop.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace input {

using platform::Vec2;
using platform::Vec3;

void DragDrop::Describe(platform::TypeBuilder<DragDrop>& t) {
    t.Field("canvas", &DragDrop::canvas).Required();
    t.Field("sucessEnabled", &DragDrop::sucessEnabled);
    t.Field("badItem", &DragDrop::badItem);
}

void DragDrop::Awake() {
    rectTransform = object().GetComponent<platform::RectTransform>();
    canvasGroup = object().GetComponent<platform::CanvasGroup>();
    if (!rectTransform) {
        engine().log().Error("object \"" + object().path() + "\": DragDrop needs a RectTransform on the same object; the item stays put");
        SetEnabled(false);
        return;
    }
    // Without its own group the item would hide the zone from the drop under the finger.
    if (!canvasGroup) canvasGroup = object().AddComponent<platform::CanvasGroup>();
    Vec2 a = rectTransform->GetAnchoredPosition();
    startPos = {a.x, a.y, 0};
    startScale = object().localScale();
}

void DragDrop::KillMoves() {
    platform::TweenEngine& tw = engine().tweens();
    tw.Kill(scaleTween_);
    tw.Kill(moveTween_);
    scaleTween_ = moveTween_ = 0;
}

void DragDrop::OnPointerDown(const platform::PointerEvent&) { pressedAt_ = rectTransform->GetAnchoredPosition(); }

void DragDrop::OnBeginDrag(const platform::PointerEvent&) {
    // An item caught while it slides back: the slide would pull it away from the finger, so it
    // stops, back where the finger caught it (the drag then moves it on from the press point).
    if (engine().tweens().IsRunning(moveTween_)) {
        engine().tweens().Kill(moveTween_);
        rectTransform->SetAnchoredPosition(pressedAt_);
    }
    KillMoves();
    carried_ = true;
    scaleTween_ = engine().tweens().ScaleTo(object(), startScale * kCarriedScale, kScaleSeconds);
    canvasGroup->blocksRaycasts = false;
    canvasGroup->drawOnTop = true;
}

void DragDrop::OnDrag(const platform::PointerEvent& e) {
    rectTransform->SetAnchoredPosition(rectTransform->GetAnchoredPosition() + e.delta / canvas->scaleFactor());
}

void DragDrop::OnEndDrag(const platform::PointerEvent&) {
    carried_ = false;
    // A quick drop ends the drag before the grow has finished; the shrink replaces it.
    engine().tweens().Kill(scaleTween_);
    scaleTween_ = engine().tweens().ScaleTo(object(), startScale, kScaleSeconds);
    if (goodDrop) return;
    canvasGroup->blocksRaycasts = true;
    SendBack();
}

void DragDrop::SendBack() {
    // One slide at a time: a rejection by the zone and the end of the drag both ask for it.
    platform::TweenEngine& tw = engine().tweens();
    tw.Kill(moveTween_);
    moveTween_ = tw.AnchorTo(*rectTransform, {startPos.x, startPos.y}, kReturnSeconds);
    // Over its neighbours until it is home, so that it never slides under them.
    if (moveTween_) tw.OnComplete(moveTween_, [this] { canvasGroup->drawOnTop = false; });
    else canvasGroup->drawOnTop = false;
}

void DragDrop::OnDisable() {
    // Switched off while carried or sliding home (a controller hiding the tray): its end of drag
    // will never come, so it goes home now, or it would come back stuck where it was.
    if (goodDrop || !rectTransform) return;
    KillMoves();
    carried_ = false;
    object().SetLocalScale(startScale);
    rectTransform->SetAnchoredPosition({startPos.x, startPos.y});
    canvasGroup->blocksRaycasts = true;
    canvasGroup->drawOnTop = false;
}

void DragDrop::GoodDrop(Vec2 pos, bool reset) {
    // Once accepted the item belongs to the zone: nothing sends it back.
    if (goodDrop) return;
    if (reset) {
        SendBack();
        return;
    }
    moveTween_ = engine().tweens().AnchorTo(*rectTransform, pos, kPlaceSeconds);
    goodDrop = true;
    carried_ = false;
    if (sucessEnabled) sucessEnabled->SetActive(true);
    object().SetActive(false);
}

}  // namespace input
