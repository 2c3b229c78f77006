/*
 * Makes this level's component types available to scene files under fixed names; MoveTrackMulti is
 * the one whose type description also gets segment checks added as it is registered.
 */
#include "levels/engineering/Registration.h"

#include "levels/engineering/MoveTrackMulti.h"
#include "levels/engineering/Scene4Controller.h"
#include "levels/engineering/SoapboxCartCrashing.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::engineering {

void RegisterComponents(platform::ComponentRegistry& r) {
    MoveTrackMulti::AddSegmentChecks(r.Register<MoveTrackMulti>("MoveTrackMulti"));
    r.Register<SoapboxCartCrashing>("SoapboxCartCrashing");
    r.Register<Scene4Controller>("Scene4Controller");
}

}  // namespace levels::engineering
