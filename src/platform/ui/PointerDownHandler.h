#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told when the pointer goes down over the element (or an element inside it that has no handler of its own).
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

}  // namespace platform
