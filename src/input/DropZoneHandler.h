#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/DropHandler.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Camera;
class Graphic;
class RectTransform;
}  // namespace platform

namespace input {

class DragDrop;

// A place on the interface, usually over a 3D object, that takes DragDrop items.
//
// Scene file, on an interface element with a RectTransform and an Image that catches pointers
// (it may be transparent):
//   { "type": "DropZoneHandler", "dropOrder": ["Tinder", "Kindling", "Logs"], "dropBad": ["Water"],
//     "sceneCamera": "Main Camera", "dropGOAlignment": "FireRing", "glow": "FireZone/Glow" }
// `dropOrder`: the good items' object names in the order they must come (empty: any order);
// `dropBad`: the bad items this zone takes. `sceneCamera` with `dropGOAlignment` place the zone
// over that object on any screen. `glow` (optional) is a graphic faded in while an item is
// carried (breathing gently) and full while it is over the zone; the zone also grows a little
// then. Names in the lists that match no draggable item of the scene are warned about at start.
// Sends to the level's controller, argument the zone's object name:
//   "DroppedAll"  on the good item that completes dropOrder (with an empty dropOrder: every good item);
//   "DroppedBad"  on a bad item listed in dropBad (accepted like a good one).
// Items out of turn, bad items not listed and any item on a completed zone slide back, no event.
class DropZoneHandler : public platform::Component, public platform::DropHandler {
public:
    // Scene data.
    std::vector<std::string> dropOrder;
    std::vector<std::string> dropBad;
    // State.
    int order = 0;
    // Scene data.
    platform::Camera* sceneCamera = nullptr;
    platform::SceneObject* dropGOAlignment = nullptr;
    platform::Graphic* glow = nullptr;

    static constexpr float kCarriedGrow = 1.08f;
    static constexpr float kHoverGrow = 1.2f;
    static constexpr float kHintSeconds = 0.2f;
    static constexpr float kGlowCarried = 0.45f;
    static constexpr float kGlowHover = 1.0f;
    static constexpr float kBreath = 0.5f;          // the carried glow dims by up to this share
    static constexpr float kBreathSeconds = 1.2f;

    static void Describe(platform::TypeBuilder<DropZoneHandler>& t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDrop(const platform::PointerEvent& e) override;
    int GetOrder() const { return order; }

    // What the zone shows now: nothing carried, an item carried elsewhere, or one over the zone.
    enum class Hint { Idle, Carried, Over };
    Hint hint() const { return hint_; }

private:
    void PlaceOverObject();
    void CheckNames();
    void Send(const char* eventName);
    // Places an item on the zone, or sends it home, with the sound each makes.
    void Take(DragDrop& item, platform::Vec2 here);
    void Refuse(DragDrop& item);
    void ShowHint(Hint h);
    platform::RectTransform* rect_ = nullptr;
    platform::Vec3 startScale_{1, 1, 1};
    float glowAlpha_ = 0;
    Hint hint_ = Hint::Idle;
    double hintSince_ = 0;
    int placedWidth_ = 0, placedHeight_ = 0;
    platform::TweenId scaleTween_ = 0, glowTween_ = 0;
};

}  // namespace input
