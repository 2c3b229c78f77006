/*
 * Binds each demo component type to the string that identifies it in the registry, so renaming a
 * string affects whatever looks the type up by it.
 */
#include "demo/Registration.h"

#include "demo/DemoOrbit.h"
#include "demo/DemoPressCounter.h"
#include "demo/DemoPusher.h"
#include "demo/DemoRagdoll.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace demo {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<DemoOrbit>("DemoOrbit");
    r.Register<DemoPressCounter>("DemoPressCounter");
    r.Register<DemoPusher>("DemoPusher");
    r.Register<DemoRagdoll>("DemoRagdoll");
}

}  // namespace demo
