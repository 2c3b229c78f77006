/*
 * Enters AdvertManager in the caller's registry, keyed by its own class name.
 */
#include "adverts/Registration.h"

#include "adverts/AdvertManager.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace adverts {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<AdvertManager>("AdvertManager");
}

}  // namespace adverts
