#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::rafting {

// The component types of Whitewater Rafting (level 3), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::rafting
