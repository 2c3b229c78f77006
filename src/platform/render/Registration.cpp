/*
 * Ties the renderer's component classes to the names the registry knows them by. Each name is a
 * string of its own, so renaming a class leaves it unchanged, and a new component type needs its
 * own line here.
 */
#include "platform/render/Registration.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailEffect.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform::render {

void RegisterComponents(ComponentRegistry& r) {
    r.Register<Camera>("Camera");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<Light>("Light");
    r.Register<Sky>("Sky");
    r.Register<ParticleEffect>("ParticleEffect");
    r.Register<TrailEffect>("TrailEffect");
}

}  // namespace platform::render
