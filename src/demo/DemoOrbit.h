#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace demo {

// Flies its object round a circle with a gentle bob, nose first; shows trails in the demo scene.
class DemoOrbit : public platform::Component {
public:
    platform::Vec3 center;
    float radius = 2;
    float speed = 90;  // degrees per second
    float bob = 0.3f;  // up and down, world units
    float phase = 0;   // starting angle, degrees

    static void Describe(platform::TypeBuilder<DemoOrbit>& t);
    void Start() override;
    void Update() override;

private:
    void Place();
    float angle_ = 0;
};

}  // namespace demo
