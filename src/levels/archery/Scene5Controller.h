#pragma once
#include <string>
#include <vector>

#include "flow/SceneControllerParent.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Camera;
class ParticleEffect;
class Image;
class UiPicture;
}  // namespace platform

namespace flow {
class EndPanelBounceIn;
}

namespace levels::archery {

class SwipeShooting;

// Archery: the arrows are shot one after another at the target; each lands where the aim
// marker stood at its release. Won only when every arrow hits the bullseye.
class Scene5Controller : public flow::SceneControllerParent {
public:
    // Scene data (drawn is set by code).
    flow::EndPanelBounceIn* endPanel = nullptr;
    platform::Camera* camera = nullptr;
    platform::Vec3 startCameraLocation;
    platform::Vec3 drawnCameraLocation;
    bool drawn = false;
    std::vector<platform::SceneObject*> arrows;
    platform::Vec3 startArrowLocation;
    platform::Vec3 drawnArrowLocation;

private:
    platform::SceneObject* firingArrow = nullptr;
    int arrow = 1;

public:
    platform::SceneObject* playerTarget = nullptr;
    platform::Vec3 startTargetPosition;
    platform::SceneObject* goTarget = nullptr;
    SwipeShooting* swipe = nullptr;
    platform::ParticleEffect* targetScore = nullptr;
    std::vector<platform::Image*> hitTracking;
    platform::Color hitColor{0.2f, 0.8f, 0.3f, 1};
    platform::Color missColor{0.9f, 0.25f, 0.2f, 1};

private:
    int hits = 0;

public:
    // Scene data, optional: a mark's picture for a hit and for a miss, so that the two differ
    // in shape as well as colour; the hints shown while an arrow waits to be drawn and while
    // the bow is drawn.
    const platform::UiPicture* hitPicture = nullptr;
    const platform::UiPicture* missPicture = nullptr;
    platform::SceneObject* goPullHint = nullptr;
    platform::SceneObject* goAimHint = nullptr;

    void Start() override;
    platform::Routine DrawArrow();
    platform::Routine FireArrow();
    platform::Routine TargetRecord(bool hit);
    platform::Routine TargetScored();
    platform::Routine NextArrow();
    platform::Routine RoundOver();

    // Where an aim at this world position lands, in the target's local coordinates.
    static platform::Vec3 LandingOffset(platform::Vec3 aim);
    static bool IsHit(platform::Vec3 landing);

    // Read by tests and traces.
    int hitCount() const { return hits; }
    int arrowsBrought() const { return arrow; }
    platform::SceneObject* arrowOnBow() const { return firingArrow; }
    bool drawing() const { return drawing_; }
    bool finished() const { return over_; }

    static void Describe(platform::TypeBuilder<Scene5Controller>& t);

    // The aim that puts an arrow in the middle of the target, the scale from the aim's world
    // units to the target's local ones, and the bullseye in the target's local units.
    static constexpr float kBullseyeZ = 139.89f;
    static constexpr float kBullseyeY = 0.59f;
    static constexpr float kScaleZ = 0.446f;
    static constexpr float kScaleY = 0.506f;
    static constexpr float kBullseyeRadius = 0.09f;

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;

private:
    void ShowHints(bool pull, bool aim);
    // A pull sends "DrawArrow" on every frame until the bow is drawn; one draw per arrow.
    bool drawing_ = false;
    // The arrow on the bow has been let go: one release per arrow.
    bool released_ = false;
    // The last arrow has been shot: the verdict comes once.
    bool over_ = false;
};

}  // namespace levels::archery
