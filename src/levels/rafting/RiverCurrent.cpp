#include "levels/rafting/RiverCurrent.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::rafting {

using namespace platform;

void RiverCurrent::Describe(TypeBuilder<RiverCurrent>& t) {
    t.Field("direction", &RiverCurrent::direction);
    t.Field("speed", &RiverCurrent::speed).Range(0, 100);
    t.Field("period", &RiverCurrent::period).Positive().Max(1000);
}

void RiverCurrent::Start() {
    origin_ = object().position();
    startTime_ = Now();
}

void RiverCurrent::Update() {
    // From the elapsed game time rather than summed frame steps, so a long run does not drift.
    double travelled = (Now() - startTime_) * static_cast<double>(speed);
    float offset = static_cast<float>(std::fmod(travelled, static_cast<double>(period)));
    Vec3 d = direction.SqrLength() > 0 ? direction.Normalized() : Vec3{};
    object().SetPosition(origin_ + d * offset);
}

}  // namespace levels::rafting
