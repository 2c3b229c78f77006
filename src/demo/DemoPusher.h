#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
class RigidBody;
}  // namespace platform

namespace demo {

// Drives a kinematic body back and forth with MovePosition and logs each contact it begins:
// a demonstration of swept kinematic moves.
class DemoPusher : public platform::Component {
public:
    platform::RigidBody* body = nullptr;  // the body to move; its own object's when left out
    platform::Vec3 velocity{2, 0, 0};     // world units per second
    float travel = 6;                     // distance before it turns back

    static void Describe(platform::TypeBuilder<DemoPusher>& t);

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionBegin(const platform::Collision& c) override;

    int contacts() const { return contacts_; }

private:
    platform::Vec3 start_;
    float along_ = 0;
    float direction_ = 1;
    int contacts_ = 0;
};

}  // namespace demo
