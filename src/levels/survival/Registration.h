#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::survival {

// The component types of Wilderness Survival (level 1), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::survival
