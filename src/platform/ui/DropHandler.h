#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told when a drag ends with the pointer over the element, before the dragged element's end of drag.
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void OnDrop(const PointerEvent& e) = 0;
};

}  // namespace platform
