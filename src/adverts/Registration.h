#pragma once

namespace platform {
class ComponentRegistry;
}

namespace adverts {

// The component types of the advert manager, by the names scene files use.
void RegisterComponents(platform::ComponentRegistry& registry);

}  // namespace adverts
