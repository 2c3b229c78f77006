#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"

namespace platform {

// Places an interface element inside its parent's rectangle, in canvas units
// (the canvas scale factor turns them into screen pixels).
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    Vec2 GetAnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }
};

}  // namespace platform
