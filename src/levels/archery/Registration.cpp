/*
 * Registers the four Archery components under their type names, so that scene files can create
 * them; the strings have to stay in step with the scene data.
 */
#include "levels/archery/Registration.h"

#include "levels/archery/BowString.h"
#include "levels/archery/PullHintBob.h"
#include "levels/archery/Scene5Controller.h"
#include "levels/archery/SwipeShooting.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::archery {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<SwipeShooting>("SwipeShooting");
    r.Register<Scene5Controller>("Scene5Controller");
    r.Register<BowString>("BowString");
    r.Register<PullHintBob>("PullHintBob");
}

}  // namespace levels::archery
