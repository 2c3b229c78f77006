/*
 * Ties the survival level's controller and its swaying hint to the names that scene files use for
 * them.
 */
#include "levels/survival/Registration.h"

#include "levels/survival/HintSway.h"
#include "levels/survival/Scene1Controller.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::survival {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<Scene1Controller>("Scene1Controller");
    r.Register<HintSway>("HintSway");
}

}  // namespace levels::survival
