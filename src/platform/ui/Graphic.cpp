#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Graphic::Awake() {
    // Interface elements are measured by their rectangle; without one there is nothing to draw or hit.
    if (!object().GetComponent<RectTransform>() && object().scene())
        object().scene()->engine().log().Error("interface: object \"" + object().path() + "\" has a " +
                                               (typeName().empty() ? std::string("graphic") : typeName()) +
                                               " but no RectTransform; it is not drawn");
}

}  // namespace platform
