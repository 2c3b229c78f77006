#pragma once
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vec2.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/PointerDispatcher.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

class Engine;
class Canvas;
class Button;
class SceneObject;

// The interface: lays out every canvas, turns touches and clicks into pointer
// events before the components' frame steps, and after the frame builds the draw
// list the renderer puts over the cameras.
//
// Order: canvases by sortOrder (equal ones in the order they appeared), inside a
// canvas parents before children and later siblings over earlier ones, except that a
// branch under a group that draws on top comes after the rest of its canvas. Pointer
// hits go to the topmost active graphic that catches them, under no canvas group
// that lets pointers through.
class InterfaceSystem : public EngineSystem {
public:
    explicit InterfaceSystem(Engine& engine);
    ~InterfaceSystem() override;

    void BeforeUpdate() override;
    void AfterFrame() override;
    void ComponentAdded(Component* c) override;
    void ComponentRemoved(Component* c) override;

    // This frame's triangles, screen pixels, for the renderer. Built when first asked for, so
    // that runs which draw nothing (headless) never pay for it.
    const UiDrawList& drawList() {
        if (listStale_) BuildDrawList();
        return list_;
    }
    // The topmost element under a screen point that catches pointer hits.
    SceneObject* Raycast(Vec2 screenPoint);
    // Places every canvas and element now (the frame does it at its start, and at its end
    // for a run that draws).
    void Layout();
    // The end-of-frame layout a run that draws nothing leaves to the next frame's start, now:
    // for whoever reads where the elements are in between.
    void LayOutIfDue();
    // Builds the draw list now (drawList does it when the frame's list is stale).
    void BuildDrawList();
    // Pixels the pointer must move before a press becomes a drag: 10 at the
    // reference resolution, scaled with the screen.
    float dragThreshold() const;

    // Root canvases in drawing order.
    std::vector<Canvas*> SortedCanvases() const;
    // The same into `out`, which keeps its room from frame to frame.
    void SortCanvases(std::vector<Canvas*>& out) const;
    // Made when first painted or asked for: a run that draws nothing never fills its texels.
    const GlyphAtlas& atlas() const;
    const PointerDispatcher& pointer() const { return pointer_; }

private:
    Engine& engine_;
    std::vector<Canvas*> canvases_;   // in the order they appeared
    std::vector<Canvas*> sorted_;     // the layout's SortCanvases
    std::vector<Button*> buttons_;
    mutable std::unique_ptr<GlyphAtlas> atlas_;
    UiDrawList list_;
    PointerDispatcher pointer_;
    bool listStale_ = true;
    bool layoutDue_ = false;
};

}  // namespace platform
