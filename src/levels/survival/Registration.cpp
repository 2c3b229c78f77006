#include "levels/survival/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::survival {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::survival
