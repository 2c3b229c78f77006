#pragma once
// A headless engine with the game's types and one scene at a time, for benchmarks of a level's
// frame (logic and physics, no renderer).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

class LevelBench {
public:
    static constexpr float kDt = 1 / 60.f;

    LevelBench() {
        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        e = std::make_unique<platform::Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
    }

    // A fresh copy of the scene, as a retry gives; answers whether it loaded.
    bool Open(const std::string& scene) {
        if (platform::Scene* s = e->FindScene(scene)) e->UnloadScene(s);
        auto load = e->LoadSceneAdditive(scene);
        e->Frame(kDt);
        if (load->failed()) return false;
        e->SetActiveScene(load->scene());
        return true;
    }
    // "Root" or "Root/Child".
    platform::SceneObject* Obj(const std::string& path) const {
        auto slash = path.find('/');
        platform::SceneObject* root = e->Find(path.substr(0, slash));
        return !root || slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
    }
    void Frame() { e->Frame(kDt); }

    std::unique_ptr<platform::Engine> e;
};

// Times single frames, `frames` of them after each set-up; `setUp` (untimed) brings the level
// to the stretch being measured again and answers false when it cannot.
template <class SetUp>
void TimeFrames(benchmark::State& state, LevelBench& level, int frames, SetUp setUp, const char* failure) {
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            if (!setUp()) {
                state.SkipWithError(failure);
                break;
            }
            left = frames;
            state.ResumeTiming();
        }
        level.Frame();
        --left;
    }
}
