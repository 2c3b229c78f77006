#pragma once
#include "platform/core/Component.h"

namespace levels::decor {

// Turns the cloud layer of the scene's sky with the game time: one degree a second.
//
// Scene file: { "type": "SkyboxRotation" } (no fields), on any object of a scene that has a Sky
// (or under one loaded before it). Does nothing while no sky is loaded. Sends no events.
class SkyboxRotation : public platform::Component {
public:
    void Update() override;
};

}  // namespace levels::decor
