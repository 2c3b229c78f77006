#pragma once

namespace platform {
class ComponentRegistry;
}

namespace levels::gymnastics {

// The component types of Gymnastics (level 6), by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace levels::gymnastics
