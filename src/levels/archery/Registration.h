#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::archery {

// The component types of Archery (level 5), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::archery
