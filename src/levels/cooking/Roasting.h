#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {
template <class C>
class TypeBuilder;
class MeshRenderer;
}  // namespace platform

namespace levels::decor {
class SpinnerY;
}

namespace levels::cooking {

// Food over the fire browning while its object is active: each renderer's colour goes from
// `rawColor` to `cookedColor` over `cookSeconds` of game time, then stays cooked. Placed under
// the fire, it starts when the fire is lit, and sets the spit turning if it has one.
class Roasting : public platform::Component {
public:
    // Scene data.
    std::vector<platform::MeshRenderer*> food;
    platform::Color rawColor{0.93f, 0.55f, 0.55f, 1};
    platform::Color cookedColor{0.55f, 0.27f, 0.12f, 1};
    float cookSeconds = 3;
    decor::SpinnerY* spit = nullptr;

    // How far the cooking has gone, 0 raw to 1 done.
    float done() const { return done_; }

    static void Describe(platform::TypeBuilder<Roasting>& t);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Paint();
    float done_ = 0;
};

}  // namespace levels::cooking
