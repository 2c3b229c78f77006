#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::decor {

// The component types of small decorative behaviours several levels share, by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::decor
