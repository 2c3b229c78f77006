/*
 * Moves a body along a straight line by tracking the distance from its starting position, turning
 * back at either end, and counts and logs the collisions it begins.
 */
#include "demo/DemoPusher.h"

#include <algorithm>

#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace demo {

using namespace platform;

void DemoPusher::Describe(TypeBuilder<DemoPusher>& t) {
    t.Field("body", &DemoPusher::body);
    t.Field("velocity", &DemoPusher::velocity);
    t.Field("travel", &DemoPusher::travel).Positive();
}

void DemoPusher::Start() {
    if (!body) body = object().GetComponent<RigidBody>();
    if (!body) {
        engine().log().Error("DemoPusher on object \"" + object().path() + "\": no RigidBody to move");
        return;
    }
    start_ = body->object().position();
}

void DemoPusher::FixedUpdate() {
    if (!body) return;
    float step = velocity.Length() * engine().time().fixedDeltaTime;
    along_ += step * direction_;
    if (along_ >= travel || along_ <= 0) {
        // Clamping puts an overshoot back on the end before the turn: with travel 6, a step to
        // 6.03 becomes 6 and the next step heads back.
        along_ = std::clamp(along_, 0.f, travel);
        direction_ = -direction_;
    }
    // The target is rebuilt from start_ rather than from the body's current position, so errors in
    // that position don't add up.
    body->MovePosition(start_ + velocity.Normalized() * along_);
}

void DemoPusher::OnCollisionBegin(const Collision& c) {
    ++contacts_;
    engine().log().Line("DemoPusher: \"" + object().name() + "\" touched \"" + (c.other ? c.other->name() : std::string("?")) +
                        "\" (tag " + (c.other ? c.other->tag() : std::string("?")) + ")");
}

}  // namespace demo
