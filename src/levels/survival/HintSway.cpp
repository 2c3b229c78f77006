/*
 * Moves an interface element along a sine of the time since it was last shown, around the position
 * read in Awake.
 */
#include "levels/survival/HintSway.h"

#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace levels::survival {

using namespace platform;

void HintSway::Describe(TypeBuilder<HintSway>& t) {
    t.Field("amplitude", &HintSway::amplitude);
    t.Field("period", &HintSway::period).Positive().Max(60);
}

void HintSway::Awake() {
    rect_ = object().GetComponent<RectTransform>();
    if (rect_) home_ = rect_->GetAnchoredPosition();
}

void HintSway::OnEnable() {
    shownAt_ = engine().time().time;
    // home_ is not read again here, so an element hidden in mid-swing does not return with a
    // shifted centre.
    if (rect_) rect_->SetAnchoredPosition(home_);
}

void HintSway::Update() {
    if (!rect_) return;
    // With period 1.2 and amplitude 60, the offset is 60 after 0.3 s and -60 after 0.9 s.
    const double phase = (engine().time().time - shownAt_) / period;
    const float x = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * phase));
    rect_->SetAnchoredPosition(home_ + Vec2{x, 0});
}

}  // namespace levels::survival
