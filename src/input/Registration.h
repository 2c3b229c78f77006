#pragma once

namespace platform {
class ComponentRegistry;
}

namespace input {

// The component types of touch input: swipe counters, taps, drag and drop, by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace input
