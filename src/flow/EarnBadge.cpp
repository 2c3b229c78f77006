/*
 * Plays the award effect for a badge on a given post. EarnStart moves the particle systems to the
 * post and points badgeSprite at the post's own sprite, then starts the animation routine. That
 * routine runs the grey fade alongside the particles, the sound and the size pop.
 */
#include "flow/EarnBadge.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/tween/TweenEngine.h"

namespace flow {

using namespace platform;

void EarnBadge::Describe(TypeBuilder<EarnBadge>& t) {
    t.Field("badgeSprite", &EarnBadge::badgeSprite).Required();
    t.Field("partSystems", &EarnBadge::partSystems).Required();
}

void EarnBadge::Start() {
    for (ParticleEffect* p : partSystems) p->Stop();
    // A grayscale of 1 is the unearned look, and the fade brings it down to 0.
    badgeSprite->material().SetFloat(kGrayscale, 1);
}

void EarnBadge::EarnStart(SceneObject* badgePole) {
    for (ParticleEffect* p : partSystems) {
        p->Stop();
        // Same place relative to the new post as to the old parent: local values are kept.
        p->object().SetParent(badgePole, false);
    }
    // Must come before the routine starts, because the fade writes to whatever badgeSprite holds;
    // a post without a sprite leaves it null, which the fade tolerates.
    badgeSprite = badgePole->GetComponentInChildren<SpriteRenderer>();
    StartRoutine(EarnBadgeAnimation(badgePole));
}

Routine EarnBadge::EarnBadgeAnimation(SceneObject* badgePole) {
    StartRoutine(FadeInGreyBadge());
    for (ParticleEffect* p : partSystems) p->Play();
    AudioSystem::Play(engine(), "badge", {.duck = true});
    engine().tweens().ScaleTo(*badgePole, Vec3::One() * 1.1f, 1.f, Ease::EaseOutBounce);
    // Matches the 1 s growth tween, so the shrink back to normal size starts as the growth ends.
    co_await Wait(1.f);
    engine().tweens().ScaleTo(*badgePole, Vec3::One(), 1.f, Ease::EaseOutExpo);
}

Routine EarnBadge::FadeInGreyBadge() {
    float t = 0;
    const float duration = 1.5f;
    while (t < duration) {
        // 1 - t, not 1 - t / duration: it overshoots below 0 and the last step puts it at 0.
        if (badgeSprite) badgeSprite->material().SetFloat(kGrayscale, 1 - t);
        t += engine().time().deltaTime;
        co_await Wait(0.05f);
    }
    if (badgeSprite) badgeSprite->material().SetFloat(kGrayscale, 0);
}

}  // namespace flow
