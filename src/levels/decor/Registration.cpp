/*
 * Enters the shared spinning, sky and trail behaviours in the registry it is given, each under a
 * name equal to its class name.
 */
#include "levels/decor/Registration.h"

#include "levels/decor/SkyboxRotation.h"
#include "levels/decor/SpinnerY.h"
#include "levels/decor/TrailsEnabler.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::decor {

void RegisterComponents(platform::ComponentRegistry& r) {
    r.Register<SpinnerY>("SpinnerY");
    r.Register<SkyboxRotation>("SkyboxRotation");
    r.Register<TrailsEnabler>("TrailsEnabler");
}

}  // namespace levels::decor
