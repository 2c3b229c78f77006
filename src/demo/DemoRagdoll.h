#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class Animator;
}  // namespace platform

namespace demo {

// A jointed figure that plays its animator, then goes limp after `limpAfter` seconds: the
// animator lets go, every limb below becomes solid, heavy and dynamic, and the figure falls.
class DemoRagdoll : public platform::Component {
public:
    platform::Animator* animator = nullptr;  // its own object's when left out
    float limpAfter = 2;                     // seconds after it starts

    static void Describe(platform::TypeBuilder<DemoRagdoll>& t);

    void Start() override;
    void Update() override;
    void GoLimp();
    bool limp() const { return limp_; }

private:
    double startedAt_ = 0;
    bool limp_ = false;
};

}  // namespace demo
