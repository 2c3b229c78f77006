/*
 * Ties each component type of the game flow to the name that scene files use for it.
 */
#include "flow/Registration.h"

#include "flow/AudioToggles.h"
#include "flow/EarnBadge.h"
#include "flow/EndPanelBounceIn.h"
#include "flow/GameManager.h"
#include "flow/LevelLoader.h"
#include "flow/MapMovement.h"
#include "flow/RestartPrompt.h"
#include "flow/TallScreenPlacement.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace flow {

// The strings are a contract with saved scenes: when a class is renamed its string must stay, or
// existing scenes no longer find the type.
void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<GameManager>("GameManager");
    r.Register<MapMovement>("MapMovement");
    r.Register<EarnBadge>("EarnBadge");
    r.Register<LevelLoader>("LevelLoader");
    r.Register<EndPanelBounceIn>("EndPanelBounceIn");
    r.Register<RestartPrompt>("RestartPrompt");
    r.Register<TallScreenPlacement>("TallScreenPlacement");
    r.Register<AudioToggles>("AudioToggles");
}

}  // namespace flow
