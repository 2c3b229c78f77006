#pragma once
#include <string>

#include "platform/core/Component.h"

namespace platform {
template <class C>
class TypeBuilder;
class Light;
}  // namespace platform

namespace flow {

class GameManager;

// The base of every level's controller, on the level scene's "SceneScripts" object. It finds
// the game manager, switches off the level's own light under the map's, hears the level's
// scene events and restarts the level through the loader.
class SceneControllerParent : public platform::Component {
public:
    // Scene data.
    GameManager* manager = nullptr;
    platform::Light* standaloneLight = nullptr;

    void Start() override;
    void RestartLevel();
    // Hands one event to the level's controller and answers whether it took it. Every delivery
    // is traced, so that a recorded session shows what the level heard.
    bool SceneEvent(const std::string& eventName, const std::string& args);

    static constexpr const char* kSceneScripts = "SceneScripts";
    static constexpr const char* kGameScripts = "GameScripts";
    // Lets a level's controller type declare the base's fields as its own.
    template <class C>
    static void DescribeBase(platform::TypeBuilder<C>& t);

protected:
    void GetGameManager();
    virtual bool OnSceneEvent(const std::string& eventName, const std::string& args) = 0;
};

}  // namespace flow

#include "platform/render/Light.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace flow {
template <class C>
void SceneControllerParent::DescribeBase(platform::TypeBuilder<C>& t) {
    t.Field("standaloneLight", static_cast<platform::Light* C::*>(&SceneControllerParent::standaloneLight));
}
}  // namespace flow
