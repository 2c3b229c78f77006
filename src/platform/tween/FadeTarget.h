#pragma once

namespace platform {

class SceneObject;

// What a fade tween drives: a colour's alpha. The interface layer's graphics implement it,
// so that tweens need not know that layer.
class FadeTarget {
public:
    virtual float TweenedAlpha() const = 0;
    virtual void SetTweenedAlpha(float alpha) = 0;
    // The object whose destruction ends the tween; null for none.
    virtual SceneObject* TweenedObject() = 0;

protected:
    ~FadeTarget() = default;
};

}  // namespace platform
