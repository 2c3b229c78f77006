#include "flow/SceneControllerParent.h"

#include "flow/GameManager.h"
#include "flow/LevelLoader.h"
#include "flow/StandaloneLevel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"

namespace flow {

using namespace platform;

void SceneControllerParent::Start() { GetGameManager(); }

void SceneControllerParent::GetGameManager() {
    if (SceneObject* scripts = engine().Find(kGameScripts)) manager = scripts->GetComponent<GameManager>();
    if (manager && standaloneLight) standaloneLight->object().SetActive(false);
    // Every level plays the levels' music over the map's while it is loaded.
    if (auto* audio = engine().system<AudioSystem>()) audio->PushMusic(this, "music_level");
}

void SceneControllerParent::RestartLevel() {
    if (!manager) {
        // Opened by itself: the player, when it runs the level alone, opens it afresh.
        auto* host = engine().system<StandaloneLevel>();
        if (host && object().scene()) host->Restart(object().scene()->name());
        return;
    }
    LevelLoader* loader = manager->level;
    loader->ReLoadLevel(loader->lastLevel);
}

bool SceneControllerParent::SceneEvent(const std::string& eventName, const std::string& args) {
    bool answer = OnSceneEvent(eventName, args);
    engine().trace().Write("scene-event", {{"name", eventName}, {"args", args}, {"answer", answer}});
    return answer;
}

}  // namespace flow
