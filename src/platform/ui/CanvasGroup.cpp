/*
 * Binds the group's settings to field names; the class only holds them, and Button::IsInteractable
 * reads interactable while walking up the parents.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha).Range(0, 1);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("drawOnTop", &CanvasGroup::drawOnTop);
}

}  // namespace platform
