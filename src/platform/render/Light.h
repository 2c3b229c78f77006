#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/LiveList.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class Engine;

// A directional light shining along its object's forward axis, with the ambient light it
// brings. Lights of every loaded scene add up; one on an inactive object is off.
class Light : public Component {
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambient{0.42f, 0.46f, 0.55f, 1};

    static void Describe(TypeBuilder<Light>& t);

    Light() : live_(this) {}
    Vec3 direction() const { return object().forward(); }
    static std::vector<Light*> Active(const Engine& engine);

private:
    LiveList<Light> live_;
};

}  // namespace platform
