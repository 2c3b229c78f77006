#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace levels::rafting {

// Makes the river's water run: slides its object along `direction` at `speed` and steps it
// back by one `period` each time it has gone that far. With `period` equal to the length
// at which the water's texture repeats, the surface flows on without a seam or an end.
class RiverCurrent : public platform::Component {
public:
    // Scene data.
    platform::Vec3 direction{-1, 0, 0};
    float speed = 2;   // world units per second
    float period = 5;  // world units

    void Start() override;
    void Update() override;

    static void Describe(platform::TypeBuilder<RiverCurrent>& t);

private:
    platform::Vec3 origin_;
    double startTime_ = 0;
};

}  // namespace levels::rafting
