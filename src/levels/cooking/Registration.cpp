#include "levels/cooking/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::cooking {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::cooking
