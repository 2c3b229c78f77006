#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class Animator;
class BoxCollider;
class RigidBody;
}  // namespace platform

namespace levels::gymnastics {

// Switches a scout's limbs between the animation and rag-doll physics. Animated, the limbs are
// kinematic triggers without gravity that follow the clips; limp, they are solid, heavy bodies
// held by their joints, and the scout's own box and body are out of play. A limp scout stays
// limp. A contact of the scout's box with a limb tagged "Player" (a limp scout falling on it)
// collapses the stack.
class RagDollMaker : public platform::Component {
private:
    bool isRag = false;

public:
    // Scene data.
    platform::Animator* anim = nullptr;

private:
    platform::BoxCollider* outerCollider = nullptr;
    platform::RigidBody* outerRigid = nullptr;

public:
    static void Describe(platform::TypeBuilder<RagDollMaker>& t);

    void Start() override;
    void OnCollisionBegin(const platform::Collision& c) override;
    void TurnOffRagDol();
    void TurnOnRagDoll();

    bool limp() const { return isRag; }
    static constexpr const char* kLimbTag = "Player";
};

}  // namespace levels::gymnastics
