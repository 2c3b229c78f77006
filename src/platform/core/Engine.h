#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineParts.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoad.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/services/Input.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/services/Screen.h"
#include "platform/services/Settings.h"
#include "platform/services/Trace.h"

namespace platform {

class ComponentRegistry;
class AssetLibrary;
class TweenEngine;
class Template;

struct EngineConfig {
    std::filesystem::path assetsDir;      // holds scenes/, templates/, recipes/
    std::vector<std::filesystem::path> extraSceneDirs;
    uint64_t seed = 1;
    int width = 1280, height = 720;
    bool devRun = false;
    bool headless = true;
    bool drawn = true;                    // a window or screenshots show the frames; when not,
                                          // work that is only ever seen (particles) is skipped
    int maxFixedStepsPerFrame = 8;        // a long frame never spirals
};

// The engine: scenes, objects, the frame loop and the services components reach.
// The backend drives it one frame at a time.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the newest one alive).
    static Engine& Current();
    static Engine* CurrentOrNull();

    // Services.
    const EngineConfig& config() const { return config_; }
    Log& log() { return log_; }
    Settings& settings() { return settings_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Random& random() { return random_; }
    Trace& trace() { return trace_; }
    const Time& time() const { return time_; }
    // These three come from the EngineParts; an engine made without a maker has none.
    TweenEngine& tweens() { return *tweens_; }
    ComponentRegistry& registry() { return *registry_; }
    AssetLibrary& assets() { return *assets_; }
    RoutineScheduler& routines() { return routines_; }

    // Systems.
    template <class T>
    T* AddSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Scenes.
    Scene* CreateScene(const std::string& name);     // an empty loaded scene
    // Loads a scene file by name on top of the loaded scenes; completes on a later frame.
    std::shared_ptr<SceneLoad> LoadSceneAdditive(const std::string& name);
    // Unloads at once. Answers false when no such scene is loaded.
    bool UnloadScene(Scene* scene);
    bool UnloadScene(const std::string& name);
    Scene* FindScene(const std::string& name) const;
    Scene* activeScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    size_t sceneCount() const { return scenes_.size(); }
    Scene* sceneAt(size_t i) const { return scenes_[i].get(); }
    // Where a scene name's file is; empty when there is none.
    std::filesystem::path SceneFile(const std::string& name) const;

    // Objects.
    // First active object with exactly this name, over all loaded scenes in load order.
    SceneObject* Find(const std::string& name) const;
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // A new object tree from a template, in the active scene (or under `parent`).
    SceneObject* Instantiate(const Template& tmpl, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& tmpl, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Deferred to the end of the frame.
    void Destroy(SceneObject* obj);
    // Runs the deferred destroys now (the frame does it at its end).
    void FlushDestroyed();

    // The frame: input, fixed steps, frame steps, routines, tweens, late systems.
    // Rendering is separate so that headless runs skip it.
    void Frame(float dt);
    void Render();
    // Runs frames of `dt` until `seconds` of game time have passed.
    void RunFor(double seconds, float dt = 1.f / 60.f);

    // Called by SceneObject and Component.
    void ComponentAttached(Component* c);
    void ObjectActiveChanged(SceneObject* obj, bool nowActive);
    void ComponentEnabledChanged(Component* c);
    // Awakes every component of a tree that was built outside the world.
    void AwakeTree(SceneObject* root);

private:
    void AwakeTrees(const std::vector<SceneObject*>& roots);
    // OnEnable, then Start is queued unless it ran already.
    void EnableAndQueueStart(Component* c);
    void RunPendingStarts();
    void CompletePendingLoads();
    void DestroyNow(SceneObject* obj);
    void DetachComponents(SceneObject* obj);
    void ClearScene(Scene* s);
    void AddToHooks(Component* c);
    void CompactHooks();

    EngineConfig config_;
    Log log_;
    Settings settings_;
    Input input_;
    Screen screen_;
    Random random_;
    Trace trace_;
    Time time_;
    double fixedAccumulator_ = 0;
    std::unique_ptr<EngineParts> parts_;    // null for core by itself
    ComponentRegistry* registry_ = nullptr;
    AssetLibrary* assets_ = nullptr;
    TweenEngine* tweens_ = nullptr;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> graveyard_;  // unloaded this frame, freed at its end
    Scene* active_ = nullptr;
    // The components to call each frame (Update) and each fixed step (FixedUpdate), in creation
    // order. A type found to have no such hook leaves its list, so a frame visits only those
    // that do something; null slots and leavers are compacted at the end of the frame.
    enum Hook { kUpdate = 0, kFixedUpdate = 1 };
    std::vector<Component*> hooks_[2];
    bool hooksHaveHoles_ = false;
    std::vector<Component*> pendingStart_;
    std::vector<std::shared_ptr<SceneLoad>> pendingLoads_;
    std::vector<SceneObject*> pendingDestroy_;
    Engine* previous_ = nullptr;
};

}  // namespace platform
