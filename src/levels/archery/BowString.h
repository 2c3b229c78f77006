#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
}  // namespace platform

namespace levels::archery {

// Keeps the bow's string, two thin pieces from the limb tips, on the nock of the arrow that
// lies on the bow, so that the string follows the draw; with no arrow on the bow it runs
// straight from tip to tip. Works in the bow's own plane (its local x and y).
class BowString : public platform::Component {
public:
    // Scene data.
    platform::SceneObject* goBow = nullptr;
    platform::SceneObject* goTopTip = nullptr;
    platform::SceneObject* goBottomTip = nullptr;
    platform::SceneObject* goTopString = nullptr;
    platform::SceneObject* goBottomString = nullptr;
    // The arrows that may lie on the bow; one is on it while it is an active child of the bow.
    std::vector<platform::SceneObject*> arrows;
    // From an arrow's origin to its nock, along its local x.
    float nockOffset = 1;

    void Update() override;

    static void Describe(platform::TypeBuilder<BowString>& t);
};

}  // namespace levels::archery
