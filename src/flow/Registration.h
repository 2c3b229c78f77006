#pragma once

namespace platform {
class ComponentRegistry;
}

namespace flow {

// The component types of the game flow: the map, the level cycle and the result panel, by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace flow
