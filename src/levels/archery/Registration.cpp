#include "levels/archery/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace levels::archery {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace levels::archery
