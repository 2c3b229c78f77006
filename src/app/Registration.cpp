/*
 * Fills a component registry and adds a run's engine systems by calling each module's own function
 * in turn. The full registration takes the engine's types, then the demo's, and ends by calling
 * the game-only one, so a type added to the game's list reaches callers of either.
 */
#include "app/Registration.h"

#include "adverts/Registration.h"
#include "app/RenderFrontEnd.h"
#include "demo/Registration.h"
#include "flow/Registration.h"
#include "input/Registration.h"
#include "levels/archery/Registration.h"
#include "levels/cooking/Registration.h"
#include "levels/decor/Registration.h"
#include "levels/engineering/Registration.h"
#include "levels/gymnastics/Registration.h"
#include "levels/rafting/Registration.h"
#include "levels/survival/Registration.h"
#include "platform/Registration.h"
#include "platform/audio/AudioSystem.h"

namespace app {

void RegisterAllComponents(platform::ComponentRegistry& r) {
    platform::RegisterComponents(r);
    demo::RegisterComponents(r);
    RegisterGameComponents(r);
}

void RegisterGameComponents(platform::ComponentRegistry& r) {
    // Each folder names its own types.
    adverts::RegisterComponents(r);
    flow::RegisterComponents(r);
    input::RegisterComponents(r);
    levels::decor::RegisterComponents(r);
    levels::survival::RegisterComponents(r);
    levels::cooking::RegisterComponents(r);
    levels::rafting::RegisterComponents(r);
    levels::engineering::RegisterComponents(r);
    levels::archery::RegisterComponents(r);
    levels::gymnastics::RegisterComponents(r);
}

void AddSystems(platform::Engine& engine, std::function<void()> beforeSound) {
    platform::AddSystems(engine);
    // Fills the player's window and locator hooks only where they are still empty, so a factory
    // set before this call stays in use.
    InstallRenderFrontEnd();
    // Every button clicks.
    platform::AudioSystem::Install(engine, std::move(beforeSound)).SetButtonSound("button");
}

}  // namespace app
