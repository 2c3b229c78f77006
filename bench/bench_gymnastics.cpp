// A frame of the Gymnastics level opened by itself, logic and physics only (headless, no
// renderer): while a scout that jumped too short falls limp onto the stack and brings the
// scout below down with it (two jointed rag-dolls of eleven limbs), and while a scout runs.
// Target: a median under 0.2 ms for the falling rag-doll.
#include <benchmark/benchmark.h>

#include "app/Player.h"
#include "app/Registration.h"
#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"
#include "platform/core/Engine.h"

using namespace platform;
using levels::gymnastics::RagDollMaker;
using levels::gymnastics::Scene6Controller;

namespace {

constexpr float kDt = 1 / 60.f;

class GymnasticsLevel {
public:
    GymnasticsLevel() {
        EngineConfig cfg;
        cfg.assetsDir = app::DefaultAssetsDir();
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
    }
    // A fresh copy of the level, as a retry gives.
    bool Open() {
        if (Scene* s = e->FindScene("Scene6")) e->UnloadScene(s);
        auto load = e->LoadSceneAdditive("Scene6");
        e->Frame(kDt);
        if (load->failed()) return false;
        e->SetActiveScene(load->scene());
        ctl = e->Find("SceneScripts")->GetComponent<Scene6Controller>();
        return ctl != nullptr;
    }
    // Frames until the needle gives this jump height, then the tap.
    bool TapAt(int height) {
        for (int f = 0; f < 3000; ++f) {
            if (!ctl->needleStopped() && ctl->JumpHeightNow() == height) {
                ctl->SceneEvent("Tap", "");
                return true;
            }
            e->Frame(kDt);
        }
        return false;
    }
    // A good first scout, then a second one far too short, up to the moment it goes limp.
    bool UpToTheFall() {
        if (!Open() || !TapAt(22)) return false;
        for (int f = 0; f < 600 && ctl->scoutsMade() < 2; ++f) e->Frame(kDt);
        if (!TapAt(24)) return false;
        for (int f = 0; f < 600; ++f) {
            if (ctl->scout(1)->GetComponent<RagDollMaker>()->limp()) return true;
            e->Frame(kDt);
        }
        return false;
    }

    std::unique_ptr<Engine> e;
    Scene6Controller* ctl = nullptr;
};

// The two seconds after the second scout goes limp: it falls, the stack collapses, the lost
// panel bounces in.
void BM_GymnasticsFrameRagDollFalling(benchmark::State& state) {
    GymnasticsLevel level;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            if (!level.UpToTheFall()) { state.SkipWithError("Scene6 does not reach the fall"); break; }
            left = 120;
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
        --left;
    }
}
BENCHMARK(BM_GymnasticsFrameRagDollFalling)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The first scout's run, from the tap to the landing, with the needle panel closing.
void BM_GymnasticsFrameRunning(benchmark::State& state) {
    GymnasticsLevel level;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            if (!level.Open() || !level.TapAt(22)) { state.SkipWithError("Scene6 does not start a run"); break; }
            left = 150;
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
        --left;
    }
}
BENCHMARK(BM_GymnasticsFrameRunning)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
