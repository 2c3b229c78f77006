#pragma once

namespace platform {
class ComponentRegistry;
}

namespace platform::render {

// The renderer's component types: cameras, meshes, sprites, lights, the sky, effects.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace platform::render
