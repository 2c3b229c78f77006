#pragma once
#include "platform/core/Component.h"

namespace platform {

template <class C>
class TypeBuilder;

// Fades and switches a whole branch of the interface at once.
class CanvasGroup : public Component {
public:
    float alpha = 1;             // multiplies the alpha of everything below
    bool blocksRaycasts = true;  // false: nothing below catches pointers, so they reach what lies under
    bool interactable = true;    // false: buttons below neither press nor click
    bool drawOnTop = false;      // true: the branch draws over the rest of its canvas and catches pointers first

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace platform
