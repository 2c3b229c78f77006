#pragma once

namespace platform {
class ComponentRegistry;
}

namespace platform::anim {

// The animator.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace platform::anim
