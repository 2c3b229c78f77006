#pragma once
#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
}

namespace flow {
class SceneControllerParent;
}

namespace levels::rafting {

// Turns each new contact of its body into the scene event "Collided" with the other's tag.
class CollisionDetect : public platform::Component {
public:
    flow::SceneControllerParent* sp = nullptr;
    int tagRock = 0;

    void Start() override;
    void OnCollisionBegin(const platform::Collision& c) override;

    static void Describe(platform::TypeBuilder<CollisionDetect>& t);
};

}  // namespace levels::rafting
