#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {

// Something the interface draws with a colour: images and text labels.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;   // catches pointer hits

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

}  // namespace platform
