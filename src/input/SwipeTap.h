#pragma once
#include "input/SwipeCommon.h"

namespace input {

// Reports that the screen is touched, for levels driven by taps.
//
// Scene file: { "type": "SwipeTap" } (no fields). Sends "Tap" (argument "") to the level's
// controller on the frame of the press and on every frame the finger or button stays down;
// nothing on the frame of release. A controller that wants one reaction per press guards itself.
class SwipeTap : public SwipeCommon {
public:
    void Update() override;
};

}  // namespace input
