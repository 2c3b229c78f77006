/*
 * Enters the interface component types in the component registry, pairing each C++ type with the
 * name it is registered under. RegisterComponents adds them all to the registry passed in.
 */
#include "platform/ui/Registration.h"

#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform::ui {

void RegisterComponents(ComponentRegistry& r) {
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Button>("Button");
}

}  // namespace platform::ui
