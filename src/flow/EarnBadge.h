#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class SpriteRenderer;
class ParticleEffect;
}  // namespace platform

namespace flow {

// The award of a won badge on the map: particles, a size pop, and the picture's fade from grey.
class EarnBadge : public platform::Component {
public:
    // Scene data.
    platform::SpriteRenderer* badgeSprite = nullptr;
    std::vector<platform::ParticleEffect*> partSystems;

    void Start() override;
    void EarnStart(platform::SceneObject* badgePole);
    platform::Routine EarnBadgeAnimation(platform::SceneObject* badgePole);
    platform::Routine FadeInGreyBadge();

    static void Describe(platform::TypeBuilder<EarnBadge>& t);
    static constexpr const char* kGrayscale = "_GrayscaleAmount";
};

}  // namespace flow
