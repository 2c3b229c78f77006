/*
 * Times a figure from Start and, once limpAfter has passed, hands it over from the animator to
 * physics; limp_ makes the change happen once, whether Update or an outside caller triggers it.
 */
#include "demo/DemoRagdoll.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace demo {

using namespace platform;

void DemoRagdoll::Describe(TypeBuilder<DemoRagdoll>& t) {
    t.Field("animator", &DemoRagdoll::animator);
    t.Field("limpAfter", &DemoRagdoll::limpAfter).Min(0);
}

void DemoRagdoll::Start() {
    if (!animator) animator = object().GetComponent<Animator>();
    startedAt_ = Now();
}

void DemoRagdoll::Update() {
    if (!limp_ && Now() - startedAt_ >= limpAfter) GoLimp();
}

void DemoRagdoll::GoLimp() {
    if (limp_) return;
    limp_ = true;
    if (animator) {
        // The animator is released before the bodies turn dynamic, so that animation and physics
        // don't both drive the limbs.
        animator->SetEnabled(false);
        animator->ClearAvatar();
    }
    for (Collider* c : object().GetComponentsInChildren<Collider>()) c->SetTrigger(false);
    for (RigidBody* rb : object().GetComponentsInChildren<RigidBody>()) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        // Zeroed after the switch to dynamic, so the limb falls from rest.
        rb->SetVelocity({0, 0, 0});
    }
    engine().log().Line("DemoRagdoll: \"" + object().name() + "\" goes limp");
}

}  // namespace demo
