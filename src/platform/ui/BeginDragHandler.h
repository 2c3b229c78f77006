#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told when the pointer, pressed on the element, has moved past the drag threshold.
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
};

}  // namespace platform
