/*
 * Adds the level's controller and its browning food component to the caller's registry, each under
 * its own class name.
 */
#include "levels/cooking/Registration.h"

#include "levels/cooking/Roasting.h"
#include "levels/cooking/Scene2Controller.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::cooking {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<Scene2Controller>("Scene2Controller");
    r.Register<Roasting>("Roasting");
}

}  // namespace levels::cooking
