/*
 * Browns food through one progress value: each Update adds the frame's share of the cooking time,
 * and Paint gives all the renderers the same blend.
 */
#include "levels/cooking/Roasting.h"

#include <algorithm>

#include "levels/decor/SpinnerY.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::cooking {

using namespace platform;

void Roasting::Describe(TypeBuilder<Roasting>& t) {
    t.Field("food", &Roasting::food).Required();
    t.Field("rawColor", &Roasting::rawColor);
    t.Field("cookedColor", &Roasting::cookedColor);
    t.Field("cookSeconds", &Roasting::cookSeconds).Positive().Max(600);
    t.Field("spit", &Roasting::spit);
}

// The food looks raw until the fire is lit, whatever colour its renderers were given.
void Roasting::Awake() { Paint(); }

// Progress is not reset here, so food switched off and on again carries on from the colour it had
// reached.
void Roasting::OnEnable() {
    if (spit) spit->IsSpinning = true;
}

void Roasting::Update() {
    if (done_ >= 1) return;
    // With cookSeconds at 3, a frame of 0.3 seconds adds 0.1.
    done_ = std::min(1.f, done_ + engine().time().deltaTime / cookSeconds);
    Paint();
}

void Roasting::Paint() {
    const Color c = done_ >= 1 ? cookedColor : Color::Lerp(rawColor, cookedColor, done_);
    for (MeshRenderer* m : food) m->color = c;
}

}  // namespace levels::cooking
