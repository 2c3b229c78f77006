/*
 * Collects the trail effects afresh on each call, so trails added since the last one are included.
 */
#include "levels/decor/TrailsEnabler.h"

#include "platform/core/SceneObject.h"
#include "platform/render/TrailEffect.h"

namespace levels::decor {

void TrailsEnabler::TrailsEnabled(bool enabled) {
    for (platform::TrailEffect* t : object().GetComponentsInChildren<platform::TrailEffect>(false)) t->SetEnabled(enabled);
}

}  // namespace levels::decor
