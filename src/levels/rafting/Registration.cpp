/*
 * Ties each rafting component class to the name a scene file uses for it.
 */
#include "levels/rafting/Registration.h"

#include "levels/rafting/BoatCrashing.h"
#include "levels/rafting/CollisionDetect.h"
#include "levels/rafting/MoveTrack.h"
#include "levels/rafting/RiverCurrent.h"
#include "levels/rafting/Scene3Controller.h"
#include "levels/rafting/SteerHint.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::rafting {

// The string is the key, separate from the class name: renaming a class needs no scene change
// while its string stays the same.
void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<MoveTrack>("MoveTrack");
    r.Register<Scene3Controller>("Scene3Controller");
    r.Register<BoatCrashing>("BoatCrashing");
    r.Register<CollisionDetect>("CollisionDetect");
    r.Register<RiverCurrent>("RiverCurrent");
    r.Register<SteerHint>("SteerHint");
}

}  // namespace levels::rafting
