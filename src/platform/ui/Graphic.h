#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/tween/FadeTarget.h"

namespace platform {

class UiPainter;
template <class C>
class TypeBuilder;

// Something the interface draws with a colour: images and text labels.
class Graphic : public Component, public FadeTarget {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;   // catches pointer hits

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Fade tweens drive the alpha.
    float TweenedAlpha() const override { return alpha(); }
    void SetTweenedAlpha(float a) override { SetAlpha(a); }
    SceneObject* TweenedObject() override { return objectPtr(); }

    // A button's look multiplies the colour; white when no button drives it.
    Color tint{1, 1, 1, 1};
    // The colour drawn, before canvas groups fade it.
    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

    // Adds this graphic's triangles; the painter holds the element's transform,
    // rectangle and inherited alpha. A bare graphic draws nothing.
    virtual void Paint(UiPainter&) {}

    void Awake() override;

    // The scene-data fields every graphic has, for a subclass's Describe.
    template <class G>
    static void DescribeGraphic(TypeBuilder<G>& t) {
        t.Field("color", static_cast<Color G::*>(&Graphic::color));
        t.Field("raycastTarget", static_cast<bool G::*>(&Graphic::raycastTarget));
    }
};

}  // namespace platform
