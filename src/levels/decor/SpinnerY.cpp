#include "levels/decor/SpinnerY.h"

#include "platform/core/Engine.h"
#include "platform/math/Quat.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::decor {

void SpinnerY::Describe(platform::TypeBuilder<SpinnerY>& t) {
    t.Field("SpinSpeed", &SpinnerY::SpinSpeed).Range(-3600, 3600);
    t.Field("IsSpinning", &SpinnerY::IsSpinning);
}

void SpinnerY::Update() {
    if (!IsSpinning) return;
    float degrees = engine().time().deltaTime * SpinSpeed;
    // Multiplied on the right: about the object's own axis, whatever way it leans.
    platform::SceneObject& o = object();
    o.SetLocalRotation(o.localRotation() * platform::Quat::AngleAxis(degrees, platform::Vec3::Up()));
}

}  // namespace levels::decor
