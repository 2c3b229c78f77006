#pragma once

namespace platform {
class ComponentRegistry;
}

namespace platform::ui {

// The interface canvas's component types.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace platform::ui
