#include "levels/decor/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::decor {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::decor
