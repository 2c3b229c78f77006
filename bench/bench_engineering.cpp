// A frame of the Engineering level opened by itself, logic and physics only (headless, no
// renderer): while the cart rides the course, and while its loose wheels come off.
// Target: a median under 0.1 ms.
#include <benchmark/benchmark.h>

#include "app/Player.h"
#include "app/Registration.h"
#include "flow/SceneControllerParent.h"
#include "levels/engineering/Scene4Controller.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

constexpr float kDt = 1 / 60.f;

class EngineeringLevel {
public:
    explicit EngineeringLevel(bool fastened) : fastened_(fastened) {
        EngineConfig cfg;
        cfg.assetsDir = app::DefaultAssetsDir();
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        Open();
    }
    // A fresh copy of the level, built (the wheels tightened or not) and 0.5 s into the ride.
    bool Open() {
        if (Scene* s = e->FindScene("Scene4")) e->UnloadScene(s);
        auto load = e->LoadSceneAdditive("Scene4");
        e->Frame(kDt);
        if (load->failed()) return false;
        e->SetActiveScene(load->scene());
        auto* ctrl = e->Find(flow::SceneControllerParent::kSceneScripts)->GetComponent<levels::engineering::Scene4Controller>();
        ctrl->wheelsOnTight = fastened_;
        ctrl->SceneEvent("DroppedAll", "CartZone");
        e->RunFor(2.2);  // both zooms, then half a second of the ride
        opened = e->time().time;
        return true;
    }
    double sinceOpened() const { return e->time().time - opened; }

    std::unique_ptr<Engine> e;
    double opened = 0;

private:
    bool fastened_;
};

// Straight on, the cart meets the first rock about 2.4 s into the ride: 1.5 s of frames riding.
void BM_EngineeringFrameRiding(benchmark::State& state) {
    EngineeringLevel level(true);
    for (auto _ : state) {
        if (level.sinceOpened() > 1.5) {
            state.PauseTiming();
            if (!level.Open()) { state.SkipWithError("Scene4 does not load"); break; }
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
    }
}
BENCHMARK(BM_EngineeringFrameRiding)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Loose wheels, from half a second into the ride: the wheels slide out and fall, sparks fly and
// the camera closes in.
void BM_EngineeringFrameWheelsOff(benchmark::State& state) {
    EngineeringLevel level(false);
    for (auto _ : state) {
        if (level.sinceOpened() > 1.5) {
            state.PauseTiming();
            if (!level.Open()) { state.SkipWithError("Scene4 does not load"); break; }
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
    }
}
BENCHMARK(BM_EngineeringFrameWheelsOff)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
