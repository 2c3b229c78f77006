#pragma once
#include "platform/ui/PointerEvent.h"

namespace platform {

// Told when the pointer goes down and comes up over the same element without dragging.
class ClickHandler {
public:
    virtual ~ClickHandler() = default;
    virtual void OnClick(const PointerEvent& e) = 0;
};

}  // namespace platform
