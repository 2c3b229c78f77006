#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/BeginDragHandler.h"
#include "platform/ui/DragHandler.h"
#include "platform/ui/DropHandler.h"
#include "platform/ui/EndDragHandler.h"
#include "platform/ui/PointerDownHandler.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Canvas;
class RectTransform;
class CanvasGroup;
}  // namespace platform

namespace input {

// One draggable picture in a tray on the interface, to be dropped on a DropZoneHandler.
//
// Scene file, on an interface element with a RectTransform, a CanvasGroup (one is added if
// missing) and an Image that catches pointers:
//   { "type": "DragDrop", "canvas": "Canvas", "sucessEnabled": "FirePit/Tinder", "badItem": false }
// `canvas` is required; `sucessEnabled` (the placed version, switched on when the item is
// accepted) is optional. The zone matches items by their object's name. Sends no scene events.
// While carried the item grows to 1.5 times, draws over the rest of its canvas and lets
// pointers through to the zone below; a rejected item slides back to its tray place over 0.2 s
// (still on top); an accepted one vanishes for good.
class DragDrop : public platform::Component,
                 public platform::BeginDragHandler,
                 public platform::DragHandler,
                 public platform::EndDragHandler,
                 public platform::PointerDownHandler,
                 public platform::DropHandler {
public:
    // Scene data.
    platform::Canvas* canvas = nullptr;
    platform::SceneObject* sucessEnabled = nullptr;
    bool badItem = false;
    // State.
    bool goodDrop = false;
    platform::Vec3 startPos;
    platform::RectTransform* rectTransform = nullptr;
    platform::CanvasGroup* canvasGroup = nullptr;
    platform::Vec3 startScale{1, 1, 1};

    static constexpr float kCarriedScale = 1.5f;
    static constexpr float kScaleSeconds = 0.2f;
    static constexpr float kReturnSeconds = 0.2f;
    static constexpr float kPlaceSeconds = 0.1f;

    static void Describe(platform::TypeBuilder<DragDrop>& t);

    void Awake() override;
    void OnBeginDrag(const platform::PointerEvent& e) override;
    void OnDrag(const platform::PointerEvent& e) override;
    void OnEndDrag(const platform::PointerEvent& e) override;
    void OnPointerDown(const platform::PointerEvent&) override;
    void OnDrop(const platform::PointerEvent&) override {}
    void OnDisable() override;

    // Accepts the item at `pos` (anchored units), or with `reset` sends it back to the tray.
    void GoodDrop(platform::Vec2 pos, bool reset);
    void GoodDropReset() { GoodDrop({}, true); }

    // Whether the item is being carried now (between its begin and end of drag).
    bool carried() const { return carried_; }

private:
    void SendBack();
    void KillMoves();
    bool carried_ = false;
    platform::TweenId scaleTween_ = 0;
    platform::TweenId moveTween_ = 0;
    platform::Vec2 pressedAt_;  // anchored position when the finger caught the item
};

}  // namespace input
