#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace levels::decor {

// Turns its object about its own vertical axis while IsSpinning is set.
//
// Scene file: { "type": "SpinnerY", "SpinSpeed": 45, "IsSpinning": true } (degrees per second,
// negative turns the other way). Controllers set or clear IsSpinning; clearing it stops the
// turn at once where it is. Sends no events.
class SpinnerY : public platform::Component {
public:
    float SpinSpeed = 45;
    bool IsSpinning = true;

    static void Describe(platform::TypeBuilder<SpinnerY>& t);

    void Update() override;
};

}  // namespace levels::decor
