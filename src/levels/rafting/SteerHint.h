#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Image;
}  // namespace platform

namespace levels::rafting {

class MoveTrack;

// Shows how to steer at the start of the ride: a hand presses, slides to one side and stays
// down there, over and over, until the raft first steers (or the ride stops); then it fades.
class SteerHint : public platform::Component {
public:
    // Scene data.
    MoveTrack* moving = nullptr;
    platform::Image* imgHand = nullptr;   // the hand, an interface image
    float slide = -320;                   // canvas units along x: negative slides left
    float startDelay = 0.6f;              // seconds before the first press
    platform::Image* imgArrow = nullptr;  // optional: shown while the hand slides, the way it goes

    void Start() override;
    void Update() override;
    bool dismissed() const { return dismissed_; }

    static void Describe(platform::TypeBuilder<SteerHint>& t);
    static constexpr float kFadeSeconds = 0.4f;

private:
    platform::Routine Demonstrate();
    platform::Routine FadeAway();
    platform::Vec2 home_;
    bool dismissed_ = false;
};

}  // namespace levels::rafting
