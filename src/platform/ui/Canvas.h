#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/ui/UiRect.h"

namespace platform {

template <class C>
class TypeBuilder;

// The root of an interface: drawn over every camera, covering the whole screen.
// Its object is placed at the screen's centre and scaled by the scale factor, so
// that its children are laid out in canvas units while their world positions are
// screen pixels (origin bottom left).
class Canvas : public Component {
public:
    int sortOrder = 0;                      // higher canvases draw on top and catch pointers first
    Vec2 referenceResolution{1920, 1080};   // the screen the layout was made for
    float match = 0.5f;                     // 0 follows the width, 1 the height, 0.5 both evenly

    static void Describe(TypeBuilder<Canvas>& t);

    // Screen pixels per canvas unit: the screen measured against the reference
    // resolution, width and height weighed by `match` on a log scale.
    float scaleFactor() const;
    // The canvas's rectangle in its own units, centred on its object.
    UiRect LocalRect() const;
    Vec2 size() const { return LocalRect().size(); }
    // Puts the canvas object over the screen; cheap when nothing changed.
    void ApplyLayout();
    // The same for a canvas in the world known to be a root (the interface's layout found it so).
    void ApplyLayoutAsRoot();
    // A canvas under another canvas draws as part of that one.
    bool isRoot() const;

    void Awake() override;

private:
    // The screen in pixels: the engine's, or the reference resolution outside one.
    Vec2 ScreenSize() const;
    float ScaleFor(Vec2 screen) const;

    // The last answer of scaleFactor and what it was worked out from: the layout asks for it
    // many times a frame, and the screen seldom changes.
    mutable float scaleFor_[5] = {-1, -1, -1, -1, -1};
    mutable float scale_ = 1;
};

}  // namespace platform
