#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
class RectTransform;
}  // namespace platform

namespace flow {

// A second place for an interface element on tall screens (phones and tablets held upright),
// where the place laid out for wide screens would cover the scene. The element's own layout
// is the wide one; on a screen whose height is more than `tallAspect` times its width it is
// anchored at `tallAnchor`, placed at `tallPosition` and scaled by `tallScale`. A screen that
// turns switches it back and forth.
class TallScreenPlacement : public platform::Component {
public:
    // Scene data.
    float tallAspect = 1.1f;
    platform::Vec2 tallAnchor{0.5f, 1};
    platform::Vec2 tallPivot{0.5f, 1};
    platform::Vec2 tallPosition;
    float tallScale = 1;

    void Start() override;
    void Update() override;
    bool tall() const { return tall_; }

    static void Describe(platform::TypeBuilder<TallScreenPlacement>& t);

private:
    void Apply(bool tall);
    platform::RectTransform* rect_ = nullptr;
    platform::Vec2 wideMin_, wideMax_, widePivot_, widePosition_;
    platform::Vec3 wideScale_{1, 1, 1};
    bool tall_ = false;
    bool applied_ = false;
};

}  // namespace flow
