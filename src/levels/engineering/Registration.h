#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::engineering {

// The component types of Engineering (level 4), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::engineering
