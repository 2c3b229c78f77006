/*
 * Names the light's scene-file fields, keeping intensity from going negative, and lists one
 * engine's active lights.
 */
#include "platform/render/Light.h"

namespace platform {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity).Min(0);
    t.Field("ambient", &Light::ambient);
}

std::vector<Light*> Light::Active(const Engine& engine) { return LiveList<Light>::InWorld(engine); }

}  // namespace platform
