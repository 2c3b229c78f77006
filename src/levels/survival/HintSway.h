#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"

namespace platform {
template <class C>
class TypeBuilder;
class RectTransform;
}  // namespace platform

namespace levels::survival {

// Sways an interface element from side to side about where it was laid out, to show which way
// to swipe: `amplitude` canvas units each way, one swing there and back every `period` seconds
// of game time, starting from the middle whenever the element is shown.
class HintSway : public platform::Component {
public:
    // Scene data.
    float amplitude = 60;
    float period = 1.2f;

    static void Describe(platform::TypeBuilder<HintSway>& t);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    platform::RectTransform* rect_ = nullptr;
    platform::Vec2 home_;
    double shownAt_ = 0;
};

}  // namespace levels::survival
