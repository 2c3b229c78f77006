// A frame of the Whitewater Rafting level opened by itself, logic and physics only (headless,
// no renderer): while the raft rides the rapids, and while it breaks up on the first rock.
// Target: a median under 0.1 ms.
#include <benchmark/benchmark.h>

#include "app/Player.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

constexpr float kDt = 1 / 60.f;

class RaftingLevel {
public:
    RaftingLevel() {
        EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
        Open();
    }
    // A fresh copy of the level, as a retry gives.
    bool Open() {
        if (Scene* s = e->FindScene("Scene3")) e->UnloadScene(s);
        auto load = e->LoadSceneAdditive("Scene3");
        e->Frame(kDt);
        if (load->failed()) return false;
        e->SetActiveScene(load->scene());
        opened = e->time().time;
        return true;
    }
    double sinceOpened() const { return e->time().time - opened; }

    std::unique_ptr<Engine> e;
    double opened = 0;
};

// Straight on, the raft meets the first rock at about 4.4 s: frames up to 4 s are riding.
void BM_RaftingFrameRiding(benchmark::State& state) {
    RaftingLevel level;
    level.e->RunFor(0.5);
    for (auto _ : state) {
        if (level.sinceOpened() > 4.0) {
            state.PauseTiming();
            if (!level.Open()) { state.SkipWithError("Scene3 does not load"); break; }
            level.e->RunFor(0.5);
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
    }
}
BENCHMARK(BM_RaftingFrameRiding)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// From the contact on: the splash, the sail falling, the logs drifting apart, the lost panel.
void BM_RaftingFrameBreakingUp(benchmark::State& state) {
    RaftingLevel level;
    level.e->RunFor(4.5);
    for (auto _ : state) {
        if (level.sinceOpened() > 9.0) {
            state.PauseTiming();
            if (!level.Open()) { state.SkipWithError("Scene3 does not load"); break; }
            level.e->RunFor(4.5);
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
    }
}
BENCHMARK(BM_RaftingFrameBreakingUp)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
