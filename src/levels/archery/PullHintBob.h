#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class RectTransform;
}  // namespace platform

namespace levels::archery {

// Shows the pull: while its object is shown, the finger picture slides down by `distance`
// canvas units, rests, and starts again at the top, once every `period` seconds.
class PullHintBob : public platform::Component {
public:
    // Scene data.
    platform::SceneObject* goFinger = nullptr;
    float distance = 60;
    float period = 1.2f;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    static void Describe(platform::TypeBuilder<PullHintBob>& t);

private:
    platform::RectTransform* rect_ = nullptr;
    platform::Vec2 home_;
    bool homeKnown_ = false;
    float phase_ = 0;
};

}  // namespace levels::archery
