#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/tween/AnchorTarget.h"
#include "platform/ui/UiRect.h"

namespace platform {

template <class C>
class TypeBuilder;
class Canvas;

// Places an interface element inside its parent's rectangle, in canvas units
// (the canvas scale factor turns them into screen pixels).
//
// The object's transform stays the truth: anchoredPosition is a view of its
// local position measured from the anchor point in the parent's rectangle.
// Setting anchoredPosition moves the object; moving the object (tweens of its
// world position, a drag) changes anchoredPosition. When the scene is read, the
// anchoredPosition of the scene data places the object (its x and y "position"
// are not used; z is kept). When the parent's rectangle changes (another screen
// size) the element keeps its anchoredPosition and so follows its anchors.
class RectTransform : public Component, public AnchorTarget {
public:
    Vec2 anchorMin{0.5f, 0.5f};   // corners of the anchor box, fractions of the parent's rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};       // the point of this rectangle the position refers to, fractions
    Vec2 anchoredPosition;        // pivot's offset from the anchor point, canvas units
    Vec2 sizeDelta{100, 100};     // size beyond the anchor box, canvas units

    static void Describe(TypeBuilder<RectTransform>& t);

    Vec2 GetAnchoredPosition();
    void SetAnchoredPosition(Vec2 p);
    Vec2 GetAnchoredPosition() const { return const_cast<RectTransform*>(this)->GetAnchoredPosition(); }
    // Anchor tweens drive the anchored position.
    Vec2 TweenedAnchor() override { return GetAnchoredPosition(); }
    void SetTweenedAnchor(Vec2 p) override { SetAnchoredPosition(p); }
    SceneObject* TweenedObject() override { return objectPtr(); }

    // Width and height in the units of the object's local space (canvas units).
    Vec2 size() const;
    // The rectangle in the object's local space, the pivot at the origin.
    UiRect LocalRect() const;
    // The four corners in screen pixels (bottom left, bottom right, top right, top
    // left), with every scale and rotation on the way; the layout is brought up to
    // date first.
    void ScreenCorners(Vec2 out[4]);
    // The screen-pixel box around the corners.
    UiRect ScreenRect();
    // Whether a screen point lies inside the (possibly scaled or turned) rectangle.
    bool ContainsScreenPoint(Vec2 p);
    // The same with the layout as it stands (the interface system lays out first).
    bool ContainsScreenPointAsLaidOut(Vec2 p) const;
    // The root canvas above (or on) this object; null outside any canvas.
    Canvas* canvas() const;

    // Brings anchoredPosition and the transform into agreement (see above).
    void Sync();
    // The same for an element below a root canvas whose parent's rectangle is known (the
    // layout hands it down, so no element measures its parents again).
    void SyncWithin(const UiRect& parentRect);
    // Sync for the object of a root canvas, the first canvas on it, when the caller knows it.
    // `placed`: the caller has just put the canvas over the screen, so it is not placed again.
    void SyncAsCanvas(Canvas& root, bool placed = false);
    // LocalRect for such an element, measured in its parent's rectangle.
    UiRect LocalRectWithin(const UiRect& parentRect) const;
    // Sync for this object and everything above it, top down.
    void SyncUpwards();

    void Awake() override;

    // The rectangle in local units of whatever is the parent of `o`'s children
    // would be measured against: a RectTransform's rectangle, a canvas's, or a point.
    static UiRect RectOf(const class SceneObject* o);

private:
    Vec2 ReferencePointWithin(const UiRect& parent) const;
    void Apply(Vec2 reference);

    bool placed_ = false;
    Vec2 lastAnchored_;
    Vec2 lastLocal_;
    Vec2 lastReference_;
};

}  // namespace platform
