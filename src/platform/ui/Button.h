#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/scenefile/OperationBinding.h"
#include "platform/ui/ClickHandler.h"
#include "platform/ui/PointerDownHandler.h"

namespace platform {

template <class C>
class TypeBuilder;
class Graphic;

// Calls its bound operation when tapped: the pointer goes down and up over it
// without a drag. Tints its graphic to show that it is pressed or disabled.
class Button : public Component, public PointerDownHandler, public ClickHandler {
public:
    OperationBinding onClick;            // {"object": path, "call": "Operation"}
    bool interactable = true;
    Graphic* target = nullptr;           // the graphic tinted; the object's own when not given
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(TypeBuilder<Button>& t);

    // Code can listen too; listeners run after the bound operation.
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Interactable itself and under no canvas group that switches interaction off.
    bool IsInteractable() const;
    // Presses the button as a tap would.
    void Click();

    // Sets the target's tint from the state; `pressed` while a finger holds it.
    void ShowState(bool pressed);
    Graphic* targetGraphic() const;

    void OnPointerDown(const PointerEvent&) override {}
    void OnClick(const PointerEvent&) override { Click(); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace platform
