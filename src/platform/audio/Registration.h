#pragma once

namespace platform {
class ComponentRegistry;
}

namespace platform::audio {

// The sound components scene files may name.
void RegisterComponents(ComponentRegistry& r);

}  // namespace platform::audio
