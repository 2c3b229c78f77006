#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::cooking {

// The component types of Outdoor Cooking (level 2), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::cooking
