#include "levels/gymnastics/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::gymnastics {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::gymnastics
