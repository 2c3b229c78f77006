#pragma once

namespace platform {
class ComponentRegistry;
class Engine;
}

namespace app {

// Every component type that scene files may name: the engine's and the game's.
void RegisterAllComponents(platform::ComponentRegistry& registry);
// The engine systems of a run (physics, interface events, adverts); the renderer is added
// separately by windowed and screenshot runs.
void AddSystems(platform::Engine& engine);

}  // namespace app
