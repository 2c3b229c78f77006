/*
 * Turns a tap into a call and a tint. Click runs the bound operation and then a copy of the
 * listeners, but only when IsInteractable agrees. ShowState asks the same question to pick the
 * colour, so a button that refuses clicks also looks disabled.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick);
    t.Field("interactable", &Button::interactable);
    t.Field("target", &Button::target);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
}

bool Button::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the button's own object, so a group sitting beside the button counts too; disabled
    // groups are passed over.
    for (const SceneObject* o = objectPtr(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = ComponentCast<const CanvasGroup>(c.get()); g && g->enabled() && !g->interactable) return false;
    return true;
}

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    // A listener may add or remove listeners.
    auto listeners = listeners_;
    for (auto& f : listeners) f();
}

Graphic* Button::targetGraphic() const {
    if (target) return target;
    return objectPtr() ? object().GetComponent<Graphic>() : nullptr;
}

void Button::ShowState(bool pressed) {
    Graphic* g = targetGraphic();
    if (!g) return;
    // Disabled wins over pressed.
    g->tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : normalColor;
}

}  // namespace platform
