/*
 * Sets the cloud angle each frame from the total game time, so no angle accumulates here.
 */
#include "levels/decor/SkyboxRotation.h"

#include "platform/core/Engine.h"
#include "platform/render/Sky.h"

namespace levels::decor {

void SkyboxRotation::Update() {
    if (platform::Sky* sky = platform::Sky::Current(engine()))
        sky->SetCloudRotation(static_cast<float>(engine().time().time));
}

}  // namespace levels::decor
