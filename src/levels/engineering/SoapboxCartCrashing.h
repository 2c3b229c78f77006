#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
}  // namespace platform

namespace levels::engineering {

class MoveTrackMulti;

// The wheels of an unfastened cart coming off a moment into the ride: they slide out and fall
// flat, the body drops and slews round with sparks, steering is lost, and the camera closes in.
class SoapboxCartCrashing : public platform::Component {
public:
    // Scene data; the wheels and the body are children of the cart.
    MoveTrackMulti* move = nullptr;
    std::vector<platform::SceneObject*> goSparks;
    platform::SceneObject* goWheelsLeftFront = nullptr;
    platform::SceneObject* goWheelsRightFront = nullptr;
    platform::SceneObject* goWheelsLeftBack = nullptr;
    platform::SceneObject* goWheelsRightBack = nullptr;
    platform::SceneObject* goBody = nullptr;
    // State.
    bool willCrash = false;
    float crashTime = 0;

    void SetCrash();
    void Update() override;
    platform::Routine CrashAnimation();
    platform::Routine MoveInCamera(float vStart, float vEnd, float duration);

    static void Describe(platform::TypeBuilder<SoapboxCartCrashing>& t);
    static constexpr float kDelay = 0.25f;
};

}  // namespace levels::engineering
