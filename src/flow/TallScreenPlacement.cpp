/*
 * Switches an element between its own wide layout and a tall one as the screen's proportions
 * change. Start saves the wide layout, Update compares the proportions each frame, and Apply
 * writes a layout only when the choice changes.
 */
#include "flow/TallScreenPlacement.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace flow {

using namespace platform;

void TallScreenPlacement::Describe(TypeBuilder<TallScreenPlacement>& t) {
    t.Field("tallAspect", &TallScreenPlacement::tallAspect).Positive().Max(10);
    t.Field("tallAnchor", &TallScreenPlacement::tallAnchor);
    t.Field("tallPivot", &TallScreenPlacement::tallPivot);
    t.Field("tallPosition", &TallScreenPlacement::tallPosition);
    t.Field("tallScale", &TallScreenPlacement::tallScale).Positive().Max(10);
}

void TallScreenPlacement::Start() {
    rect_ = object().GetComponent<RectTransform>();
    if (!rect_) {
        engine().log().Error(object().path() + ": TallScreenPlacement needs a RectTransform on its object");
        return;
    }
    // Saved before the first Apply, which may overwrite these values with the tall ones.
    wideMin_ = rect_->anchorMin;
    wideMax_ = rect_->anchorMax;
    widePivot_ = rect_->pivot;
    widePosition_ = rect_->GetAnchoredPosition();
    wideScale_ = object().localScale();
    Update();
}

void TallScreenPlacement::Update() {
    if (!rect_) return;
    const Screen& s = engine().screen();
    // At a tallAspect of 1.1, a screen 1000 wide is tall from a height of 1101, not at 1100. A
    // zero width counts as wide.
    bool tall = s.width > 0 && static_cast<float>(s.height) > tallAspect * static_cast<float>(s.width);
    if (!applied_ || tall != tall_) Apply(tall);
}

void TallScreenPlacement::Apply(bool tall) {
    tall_ = tall;
    applied_ = true;
    rect_->anchorMin = tall ? tallAnchor : wideMin_;
    rect_->anchorMax = tall ? tallAnchor : wideMax_;
    rect_->pivot = tall ? tallPivot : widePivot_;
    rect_->SetAnchoredPosition(tall ? tallPosition : widePosition_);
    // Scaling starts from the saved wide scale, so repeated turns do not compound it.
    object().SetLocalScale(tall ? wideScale_ * tallScale : wideScale_);
}

}  // namespace flow
