#pragma once
#include <functional>

namespace platform {
class ComponentRegistry;
class Engine;
}

namespace app {

// Every component type that scene files may name: the engine's and the game's.
void RegisterAllComponents(platform::ComponentRegistry& registry);
// The game's own types alone, for a registry that has the engine's already.
void RegisterGameComponents(platform::ComponentRegistry& registry);
// The engine systems of a run (physics, interface events, adverts); the renderer is added
// separately by windowed and screenshot runs. The sound card waits for `beforeSound`.
void AddSystems(platform::Engine& engine, std::function<void()> beforeSound = {});

}  // namespace app
