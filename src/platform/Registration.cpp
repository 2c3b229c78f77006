/*
 * Gathers the platform's own setup in two calls. RegisterComponents passes one registry through
 * the render, interface, physics, animation and audio modules, and AddSystems gives an engine its
 * asset loaders and systems.
 */
#include "platform/Registration.h"

#include <memory>

#include "platform/ads/DemoAdNetwork.h"
#include "platform/anim/AnimController.h"
#include "platform/anim/Registration.h"
#include "platform/audio/Registration.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Registration.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Registration.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/Registration.h"

namespace platform {

// Each module keeps its own list, so a new component type belongs in its module's function and not
// here.
void RegisterComponents(ComponentRegistry& r) {
    render::RegisterComponents(r);
    ui::RegisterComponents(r);
    physics::RegisterComponents(r);
    anim::RegisterComponents(r);
    audio::RegisterComponents(r);
}

void AddSystems(Engine& engine) {
    InstallRenderAssets(engine.assets());
    engine.AddSystem(std::make_unique<InterfaceSystem>(engine));
    // Runs take the demo network's adverts; the player's --ads sets how it behaves.
    engine.AddSystem(std::make_unique<DemoAdNetwork>(engine));
    AnimController::InstallLoader(engine.assets());
    // A PhysicsWorld the engine already has is kept, so a caller may add one beforehand without
    // ending up with two.
    if (!engine.system<PhysicsWorld>()) engine.AddSystem(std::make_unique<PhysicsWorld>(engine));
}

}  // namespace platform
