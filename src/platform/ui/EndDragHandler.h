#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told when a drag that began on the element ends (after the drop, if there is one).
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace platform
