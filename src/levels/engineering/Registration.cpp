#include "levels/engineering/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::engineering {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::engineering
