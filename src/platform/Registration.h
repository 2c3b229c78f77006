#pragma once

namespace platform {

class ComponentRegistry;
class Engine;

// Every component type of the engine's modules, each module naming its own.
void RegisterComponents(ComponentRegistry& registry);
// The engine's systems of a run: render assets, interface events, the demo advert network,
// animation files and physics. The renderer itself is added by windowed and screenshot runs.
void AddSystems(Engine& engine);

}  // namespace platform
