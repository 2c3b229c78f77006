#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told on every pointer movement of a drag that began on the element.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};

}  // namespace platform
