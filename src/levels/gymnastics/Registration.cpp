/*
 * Makes the level's controller, the scout's run and the rag-doll switch available to scene files,
 * each under its own class name.
 */
#include "levels/gymnastics/Registration.h"

#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::gymnastics {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<Scene6Controller>("Scene6Controller");
    r.Register<StackingPlayerAnimation>("StackingPlayerAnimation");
    r.Register<RagDollMaker>("RagDollMaker");
}

}  // namespace levels::gymnastics
