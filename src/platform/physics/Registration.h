#pragma once

namespace platform {
class ComponentRegistry;
}

namespace platform::physics {

// Rigid bodies, colliders and joints.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace platform::physics
