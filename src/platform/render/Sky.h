#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/LiveList.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

class Light;

// The sky that cameras clear to: a three-colour gradient, a soft cloud layer that turns
// about the vertical axis, a glow round the sun, and the distance fog of every lit surface.
// The running game shares one (the first loaded).
class Sky : public Component {
public:
    Color topColor{0.33f, 0.62f, 0.93f, 1};
    Color horizonColor{0.80f, 0.90f, 0.97f, 1};
    Color bottomColor{0.62f, 0.72f, 0.78f, 1};
    float cloudRotation = 0;         // degrees about the vertical axis
    float cloudCover = 0.5f;         // 0 clear, 1 overcast
    float cloudScale = 1;            // larger makes smaller clouds
    Color cloudColor{1, 1, 1, 1};
    SceneObject* sun = nullptr;      // an object with a Light; its forward is the sunlight
    Color sunColor{1, 0.93f, 0.75f, 1};
    bool fog = true;
    Color fogColor{0.80f, 0.90f, 0.97f, 1};
    float fogStart = 25;
    float fogEnd = 140;

    static void Describe(TypeBuilder<Sky>& t);

    Sky() : live_(this) {}
    void SetCloudRotation(float degrees) { cloudRotation = degrees; }
    // The sun's light, if `sun` carries one.
    Light* sunLight() const;
    // The shared sky of the current engine's world; null when no scene has one.
    static Sky* Current();
    static Sky* Current(const Engine& engine);

private:
    LiveList<Sky> live_;
};

}  // namespace platform
