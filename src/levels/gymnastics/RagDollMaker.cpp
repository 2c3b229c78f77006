#include "levels/gymnastics/RagDollMaker.h"

#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace levels::gymnastics {

using namespace platform;

void RagDollMaker::Describe(TypeBuilder<RagDollMaker>& t) { t.Field("anim", &RagDollMaker::anim).Required(); }

void RagDollMaker::Start() {
    outerCollider = object().GetComponent<BoxCollider>();
    outerRigid = object().GetComponent<RigidBody>();
    TurnOffRagDol();
}

void RagDollMaker::TurnOffRagDol() {
    for (Collider* c : object().GetComponentsInChildren<Collider>()) {
        if (!c->enabled() || c->objectPtr() == objectPtr()) continue;
        if (RigidBody* rb = c->attachedBody()) {
            rb->SetUseGravity(false);
            // Our bodies are either moved by code or by physics: an animated limb is moved by
            // its clip, so it must not be a falling body at the same time.
            rb->SetKinematic(true);
        }
        c->SetTrigger(true);
    }
}

void RagDollMaker::TurnOnRagDoll() {
    // Once limp, later contacts of the falling limbs must not stop them in the air again.
    if (isRag) return;
    isRag = true;
    anim->SetEnabled(false);
    anim->ClearAvatar();
    if (outerCollider) outerCollider->SetEnabled(false);
    if (outerRigid) outerRigid->SetKinematic(true);
    for (Collider* c : object().GetComponentsInChildren<Collider>()) {
        if (!c->enabled()) continue;
        RigidBody* rb = c->attachedBody();
        const bool limb = c->objectPtr() != objectPtr();
        if (rb && limb) rb->SetKinematic(false);
        if (rb) rb->SetVelocity({0, 0, 0});
        if (limb) {
            if (rb) rb->SetUseGravity(true);
            c->SetTrigger(false);
        }
    }
}

void RagDollMaker::OnCollisionBegin(const Collision& c) {
    if (!c.other || c.other->tag() != kLimbTag) return;
    if (auto* runner = object().GetComponent<StackingPlayerAnimation>()) runner->RagDollCollision();
}

}  // namespace levels::gymnastics
