#pragma once
#include <array>
#include <vector>

#include "flow/SceneControllerParent.h"

namespace platform {
class SceneObject;
class Template;
class ParticleEffect;
class Camera;
class RectTransform;
class Animator;
class Image;
class UiPicture;
}  // namespace platform

namespace flow {
class EndPanelBounceIn;
}

namespace levels::gymnastics {

class StackingPlayerAnimation;

// Gymnastics: a power needle swings over its dial; a tap freezes it and sends the waiting scout
// running at the trampoline with the needle's jump height. Three good landings stack three
// scouts high and win; one bad jump loses.
class Scene6Controller : public flow::SceneControllerParent {
public:
    // Scene data.
    flow::EndPanelBounceIn* endPanel = nullptr;
    const platform::Template* templatePlayer = nullptr;
    std::vector<platform::SceneObject*> movePoints;  // start, run-up, run-up, trampoline, stack
    platform::ParticleEffect* partReadyPlayer = nullptr;
    platform::Camera* mainCam = nullptr;
    platform::RectTransform* controls = nullptr;
    platform::ParticleEffect* partPlayerLanded = nullptr;
    platform::Animator* animTrampoline = nullptr;
    platform::SceneObject* goBalloon = nullptr;

private:
    std::array<platform::SceneObject*, 3> stackGO{};
    std::array<StackingPlayerAnimation*, 3> stackScript{};
    int playerCount = 0;
    bool making = false;

public:
    platform::RectTransform* arrow = nullptr;
    platform::Image* arrowBackground = nullptr;

private:
    float curRot = 40;

public:
    static inline float maxRot = 40;
    static inline float minRot = -40;

private:
    static constexpr float moveAmt = 2;
    bool directionUp = true;
    bool stopped = true;

public:
    const platform::UiPicture* touchLow = nullptr;
    const platform::UiPicture* touchMid = nullptr;
    const platform::UiPicture* touchHigh = nullptr;

    static void Describe(platform::TypeBuilder<Scene6Controller>& t);

    void Start() override;
    void Update() override;
    platform::Routine StartSceneAnim();
    platform::Routine PlayerControlsShowAnim(float delay);
    platform::Routine PlayerControlsHideAnim();
    platform::Routine EndRoutine();
    void RagDollCollison();
    void MakePlayer();

    static constexpr int kWaypoints = 5;

    // Read by tests.
    float needle() const { return curRot; }
    bool needleStopped() const { return stopped; }
    int scoutsMade() const { return playerCount; }
    int scoutsLaunched() const { return launched_; }
    platform::SceneObject* scout(int i) const { return stackGO[static_cast<size_t>(i)]; }
    StackingPlayerAnimation* runner(int i) const { return stackScript[static_cast<size_t>(i)]; }
    bool ended() const { return ended_; }
    // The jump height a tap now would give.
    int JumpHeightNow() const { return 40 - static_cast<int>(curRot); }

protected:
    bool OnSceneEvent(const std::string& eventName, const std::string& args) override;

private:
    // A scout has been made and not yet sent on its run.
    bool Waiting() const;
    // Scouts whose run has started, and of those the runs that have come down.
    int launched_ = 0;
    int completed_ = 0;
    // The level has been won or lost; later results change nothing.
    bool ended_ = false;
    bool pathReady_ = false;
};

}  // namespace levels::gymnastics
