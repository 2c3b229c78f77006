#pragma once
#include "platform/math/Vec2.h"

namespace platform {

class SceneObject;

// What an anchor tween moves: an interface element's anchored position. The interface layer's
// rect transforms implement it, so that tweens need not know that layer.
class AnchorTarget {
public:
    virtual Vec2 TweenedAnchor() = 0;
    virtual void SetTweenedAnchor(Vec2 anchored) = 0;
    // The object whose destruction ends the tween; null for none.
    virtual SceneObject* TweenedObject() = 0;

protected:
    ~AnchorTarget() = default;
};

}  // namespace platform
