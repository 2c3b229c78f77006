/*
 * Keeps an angle in degrees that starts at phase and advances by speed times the frame time, then
 * turns it into a position and heading in Place.
 */
#include "demo/DemoOrbit.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace demo {

using namespace platform;

void DemoOrbit::Describe(TypeBuilder<DemoOrbit>& t) {
    t.Field("center", &DemoOrbit::center);
    t.Field("radius", &DemoOrbit::radius).Min(0);
    t.Field("speed", &DemoOrbit::speed).Range(-3600, 3600);
    t.Field("bob", &DemoOrbit::bob);
    t.Field("phase", &DemoOrbit::phase);
}

void DemoOrbit::Start() {
    angle_ = phase;
    Place();
}

void DemoOrbit::Update() {
    angle_ += speed * engine().time().deltaTime;
    Place();
}

void DemoOrbit::Place() {
    float a = angle_ * 3.14159265f / 180.f;
    Vec3 p = center + Vec3{std::cos(a) * radius, std::sin(a * 2.f) * bob, std::sin(a) * radius};
    // This is the circle's horizontal tangent, negated for a negative speed so the nose still
    // leads; its y is 0, so the bob never tilts the object.
    Vec3 ahead{-std::sin(a) * (speed >= 0 ? 1.f : -1.f), 0, std::cos(a) * (speed >= 0 ? 1.f : -1.f)};
    object().SetPosition(p);
    object().SetRotation(Quat::LookRotation(ahead));
}

}  // namespace demo
