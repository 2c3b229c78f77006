#include "input/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace input {

void RegisterComponents(platform::ComponentRegistry& r) {
    (void)r;
}

}  // namespace input
