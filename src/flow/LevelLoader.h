#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class SceneObject;
class Animator;
class Text;
class Light;
}  // namespace platform

namespace flow {

// Puts a level scene on top of the map behind the transition overlay, reloads it for a retry,
// and closes it after a win. Its sequences run on the loader, so they outlive the level.
class LevelLoader : public platform::Component {
public:
    // Scene data.
    platform::SceneObject* goTransition = nullptr;
    platform::Animator* anim = nullptr;
    platform::SceneObject* goPanelLevel = nullptr;
    platform::Text* tmpLevel = nullptr;
    platform::SceneObject* goMenuOverLay = nullptr;
    platform::SceneObject* goPlay = nullptr;
    int lastLevel = -1;
    platform::Light* gameLight = nullptr;

    void LoadLevel(int level);
    void ReLoadLevel(int level);
    platform::Routine LoadLevel(int level, bool reload);
    platform::Routine CompleteLevel();
    void FadeAllCanvasObjects(platform::SceneObject* go, float fade, float speed);
    void PlayHideAnim();
    void PlayShowAnim();

    // Called when a level scene could not be opened, after the screen is uncovered again.
    std::function<void(int level)> onLoadFailed;

    static std::string SceneName(int level) { return "Scene" + std::to_string(level); }
    static void Describe(platform::TypeBuilder<LevelLoader>& t);
};

}  // namespace flow
