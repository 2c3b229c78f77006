#pragma once
#include <string>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class Text;
}  // namespace platform

namespace demo {

// A demo for the showcase scene: a button bound to Pressed counts the presses on
// a label and gives the button a little bounce.
class DemoPressCounter : public platform::Component {
public:
    platform::Text* label = nullptr;          // shows the count
    platform::SceneObject* bounce = nullptr;  // scaled up and back on each press; optional
    std::string format = "Pressed {} times";

    static void Describe(platform::TypeBuilder<DemoPressCounter>& t);

    void Pressed();
    int presses() const { return presses_; }
    void Start() override { Show(); }

private:
    void Show();
    int presses_ = 0;
};

}  // namespace demo
