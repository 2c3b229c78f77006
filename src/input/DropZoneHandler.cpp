/*
 * Runs a drop target on the interface: it follows a 3D object's place on the screen, signals to
 * the player while an item is carried, and rules on each item let go over it. Update polls the
 * pointer every frame and sums up what is dragged and what lies under it as a Hint, which ShowHint
 * turns into tweens. OnDrop compares the item's object name with the lists, answers through Take
 * or Refuse, which call back into the DragDrop, and reports through Send. Awake has to record the
 * resting scale and glow before any hint runs, since hints are computed from them.
 */
#include "input/DropZoneHandler.h"

#include <algorithm>
#include <cmath>

#include "flow/SceneControllerParent.h"
#include "input/DragDrop.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"

namespace input {

using platform::SceneObject;
using platform::Vec2;

void DropZoneHandler::Describe(platform::TypeBuilder<DropZoneHandler>& t) {
    t.Field("dropOrder", &DropZoneHandler::dropOrder);
    t.Field("dropBad", &DropZoneHandler::dropBad);
    t.Field("sceneCamera", &DropZoneHandler::sceneCamera);
    t.Field("dropGOAlignment", &DropZoneHandler::dropGOAlignment);
    t.Field("glow", &DropZoneHandler::glow);
}

void DropZoneHandler::Awake() {
    rect_ = object().GetComponent<platform::RectTransform>();
    // Hints scale from this resting size and not from the current one, so hints that interrupt
    // each other do not add up.
    startScale_ = object().localScale();
    if (glow) {
        // The authored alpha is the full strength that hints take a share of, so it has to be read
        // before it is cleared. With 0.8 authored, a carried item brings the glow to 0.45 * 0.8 =
        // 0.36.
        glowAlpha_ = glow->alpha();
        glow->SetAlpha(0);
    }
}

void DropZoneHandler::Start() {
    CheckNames();
    PlaceOverObject();
}

// Only logs: the lists stay as they are, so an unmatched name still holds its turn in dropOrder.
void DropZoneHandler::CheckNames() {
    // A misspelt name would leave the zone waiting for a piece that never comes.
    std::vector<const SceneObject*> items;
    if (platform::Scene* scene = object().scene())
        scene->ForEachObject([&](SceneObject* o) {
            if (o->GetComponent<DragDrop>()) items.push_back(o);
        });
    auto check = [&](const std::vector<std::string>& names, const char* field) {
        for (const std::string& n : names) {
            bool found = false;
            for (const SceneObject* o : items) found = found || o->name() == n;
            if (!found)
                engine().log().Warning("object \"" + object().path() + "\": DropZoneHandler field \"" + field +
                                       "\": no draggable item named \"" + n + "\" in the scene");
        }
    };
    check(dropOrder, "dropOrder");
    check(dropBad, "dropBad");
}

void DropZoneHandler::PlaceOverObject() {
    // With either reference missing, placedWidth_ stays 0, which also keeps Update from calling
    // here again.
    if (!sceneCamera || !dropGOAlignment) return;
    // Recorded before the projection is judged, so a target behind the camera is warned about once
    // per window size and not on every frame.
    placedWidth_ = engine().screen().width;
    placedHeight_ = engine().screen().height;
    platform::Vec3 p = sceneCamera->WorldToScreenPoint(dropGOAlignment->position());
    if (p.z <= 0) {
        // Behind the camera the projection lands mirrored somewhere; better where the scene put it.
        engine().log().Warning("object \"" + object().path() + "\": DropZoneHandler field \"dropGOAlignment\": \"" +
                               dropGOAlignment->name() + "\" is behind the camera; the zone stays where it is");
        return;
    }
    // Interface objects' world positions are screen pixels, so the projected point is the place.
    object().SetPosition(p);
}

void DropZoneHandler::Update() {
    // A new window size moves the 3D object on the screen; follow it.
    const platform::Screen& s = engine().screen();
    if (placedWidth_ && (s.width != placedWidth_ || s.height != placedHeight_)) PlaceOverObject();

    Hint want = Hint::Idle;
    if (auto* ui = engine().system<platform::InterfaceSystem>()) {
        SceneObject* dragged = ui->pointer().draggedObject();
        if (dragged && dragged->GetComponent<DragDrop>()) {
            // The ray can reach the zone because a carried item lets pointers through. A hit on a
            // child, such as a glow picture, counts as the zone itself.
            SceneObject* under = ui->Raycast(ui->pointer().position());
            bool over = under && (under == &object() || under->IsChildOf(&object()));
            want = over ? Hint::Over : Hint::Carried;
        }
    }
    // Called on a change only, because ShowHint restarts both tweens and the clock that the
    // breathing runs on.
    if (want != hint_) ShowHint(want);
    // While something is carried elsewhere the glow breathes, to draw the eye.
    if (glow && hint_ == Hint::Carried && !engine().tweens().IsRunning(glowTween_)) {
        // t is about 0 when the fade-in ends; the cosine is then 1 and breath is 1, so the glow
        // carries on from the faded level without a jump. At t = 0.6, half of kBreathSeconds,
        // breath is 1 - 0.25 * 2 = 0.5 and the glow stands at 0.225 of its authored alpha.
        float t = static_cast<float>(engine().time().time - hintSince_ - kHintSeconds);
        float breath = 1 - kBreath * 0.5f * (1 - std::cos(t * 6.2831853f / kBreathSeconds));
        glow->SetAlpha(kGlowCarried * std::max(glowAlpha_, 0.f) * breath);
    }
}

void DropZoneHandler::OnDisable() {
    if (hint_ != Hint::Idle) ShowHint(Hint::Idle);
}

void DropZoneHandler::ShowHint(Hint h) {
    hint_ = h;
    hintSince_ = engine().time().time;
    platform::TweenEngine& tw = engine().tweens();
    // The previous hint may still be running; left alive, its tweens would pull the same scale and
    // alpha towards the old values.
    tw.Kill(scaleTween_);
    tw.Kill(glowTween_);
    float grow = h == Hint::Over ? kHoverGrow : h == Hint::Carried ? kCarriedGrow : 1.f;
    scaleTween_ = tw.ScaleTo(object(), startScale_ * grow, kHintSeconds, platform::Ease::EaseOutCubic);
    if (glow) {
        float a = h == Hint::Over ? kGlowHover : h == Hint::Carried ? kGlowCarried : 0.f;
        glowTween_ = tw.FadeTo(*glow, a * std::max(glowAlpha_, 0.f), kHintSeconds);
    }
}

void DropZoneHandler::Send(const char* eventName) {
    // The controller is looked up on each call; without one the event is dropped silently.
    if (SceneObject* scripts = engine().Find(flow::SceneControllerParent::kSceneScripts))
        if (auto* sp = scripts->GetComponent<flow::SceneControllerParent>()) sp->SceneEvent(eventName, object().name());
}

void DropZoneHandler::Take(DragDrop& item, Vec2 here) {
    item.GoodDrop(here, false);
    platform::AudioSystem::Play(engine(), "drop_accepted");
}

void DropZoneHandler::Refuse(DragDrop& item) {
    item.GoodDropReset();
    platform::AudioSystem::Play(engine(), "drop_rejected");
}

void DropZoneHandler::OnDrop(const platform::PointerEvent& e) {
    if (!e.dragged) return;
    DragDrop* item = e.dragged->GetComponent<DragDrop>();
    if (!item) return;
    const std::string& name = e.dragged->name();
    // An accepted item is given the zone's own anchored position, or the origin if the zone has no
    // RectTransform.
    Vec2 here = rect_ ? rect_->GetAnchoredPosition() : Vec2{};
    // The item's own flag picks the list it is checked against. Bad items leave order untouched,
    // so they never use up a turn.
    if (item->badItem) {
        if (std::find(dropBad.begin(), dropBad.end(), name) == dropBad.end()) {
            Refuse(*item);
            return;
        }
        Take(*item, here);
        Send("DroppedBad");
        return;
    }
    const int need = static_cast<int>(dropOrder.size());
    // With two names listed, order 0 takes only the first and order 1 only the second. At 2 the
    // size test fails before the index is used, so a completed zone refuses and never reads past
    // the end.
    if (dropOrder.empty()) {
        Take(*item, here);
    } else if (order < need && dropOrder[static_cast<size_t>(order)] == name) {
        ++order;
        Take(*item, here);
    } else {
        Refuse(*item);
        return;
    }
    // With an empty dropOrder need is 0, so this holds for each good item; otherwise it holds only
    // right after the last name was taken, as later items have returned above.
    if (order >= need) Send("DroppedAll");
}

}  // namespace input
