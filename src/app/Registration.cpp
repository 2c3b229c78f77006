#include "app/Registration.h"

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace app {

void RegisterAllComponents(platform::ComponentRegistry& r) {
    r.Register<platform::RectTransform>("RectTransform");
}

void AddSystems(platform::Engine& engine) { (void)engine; }

}  // namespace app
