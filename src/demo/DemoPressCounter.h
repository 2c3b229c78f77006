#pragma once
#include <string>

#include "platform/core/Component.h"

namespace platform {

template <class C>
class TypeBuilder;
class Text;

// A demo for the showcase scene: a button bound to Pressed counts the presses on
// a label and gives the button a little bounce.
class DemoPressCounter : public Component {
public:
    Text* label = nullptr;              // shows the count
    SceneObject* bounce = nullptr;      // scaled up and back on each press; optional
    std::string format = "Pressed {} times";

    static void Describe(TypeBuilder<DemoPressCounter>& t);

    void Pressed();
    int presses() const { return presses_; }
    void Start() override { Show(); }

private:
    void Show();
    int presses_ = 0;
};

}  // namespace platform
