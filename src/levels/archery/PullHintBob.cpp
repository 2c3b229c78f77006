/*
 * Places the finger picture from a phase that runs from 0 to 1 and wraps, measured from a stored
 * home position.
 */
#include "levels/archery/PullHintBob.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace levels::archery {

using namespace platform;

void PullHintBob::Describe(TypeBuilder<PullHintBob>& t) {
    t.Field("goFinger", &PullHintBob::goFinger).Required();
    t.Field("distance", &PullHintBob::distance);
    t.Field("period", &PullHintBob::period).Positive().Max(60);
}

void PullHintBob::Start() {
    rect_ = goFinger->GetComponent<RectTransform>();
    // Home is taken once only, so a picture already moved by Update can't be mistaken for the top.
    if (rect_ && !homeKnown_) {
        home_ = rect_->GetAnchoredPosition();
        homeKnown_ = true;
    }
}

void PullHintBob::OnEnable() { phase_ = 0; }

void PullHintBob::Update() {
    if (!rect_) return;
    phase_ = std::fmod(phase_ + engine().time().deltaTime / period, 1.f);
    // Slides for the first two thirds of the period, eased out, then rests at the bottom.
    float t = std::min(1.f, phase_ * 1.5f);
    // At phase 1/3, t is 0.5 and eased is 0.75, so with a distance of 60 the finger is already 45
    // units down.
    float eased = 1 - (1 - t) * (1 - t);
    rect_->SetAnchoredPosition({home_.x, home_.y - distance * eased});
}

}  // namespace levels::archery
