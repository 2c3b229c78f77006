#pragma once

namespace platform {
class ComponentRegistry;
}

namespace demo {

// The showcase scene's demonstration components.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace demo
