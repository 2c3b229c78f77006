#include "demo/Registration.h"

#include "demo/DemoOrbit.h"
#include "demo/DemoPressCounter.h"
#include "demo/DemoPusher.h"
#include "demo/DemoRagdoll.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace demo {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<platform::DemoOrbit>("DemoOrbit");
    r.Register<platform::DemoPressCounter>("DemoPressCounter");
    r.Register<platform::DemoPusher>("DemoPusher");
    r.Register<platform::DemoRagdoll>("DemoRagdoll");
}

}  // namespace demo
