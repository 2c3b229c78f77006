// A frame of the Archery level opened by itself, logic only (headless, no renderer), while an
// arrow flies to the target with its trails on and the camera, the mark and the sparkle move.
// Target: a median under 0.1 ms.
#include <benchmark/benchmark.h>

#include "app/Player.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

constexpr float kDt = 1 / 60.f;

class ArcheryLevel {
public:
    ArcheryLevel() {
        EngineConfig cfg;
        cfg.assetsDir = app::DefaultAssetsDir();
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        app::RegisterAllComponents(e->registry());
        app::AddSystems(*e);
    }
    // A fresh copy of the level, with a quick flick: the finger pulls down and lifts, so the
    // arrow flies as soon as the draw ends. Answers the time of the release.
    bool OpenAndShoot() {
        if (Scene* s = e->FindScene("Scene5")) e->UnloadScene(s);
        auto load = e->LoadSceneAdditive("Scene5");
        e->Frame(kDt);
        if (load->failed()) return false;
        e->SetActiveScene(load->scene());
        e->RunFor(0.3);
        Vec2 p{640, 500};
        e->input().FingerDown(0, p);
        e->Frame(kDt);
        for (int i = 0; i < 10; ++i) {
            p.y -= 15;
            e->input().FingerMove(0, p);
            e->Frame(kDt);
        }
        e->input().FingerUp(0, p);
        e->RunFor(0.9);  // drawn, and released on the frame after
        released = e->time().time;
        return true;
    }
    double sinceRelease() const { return e->time().time - released; }

    std::unique_ptr<Engine> e;
    double released = 0;
};

// The flight lasts 0.5 s from the release.
void BM_ArcheryFrameArrowInFlight(benchmark::State& state) {
    ArcheryLevel level;
    if (!level.OpenAndShoot()) { state.SkipWithError("Scene5 does not load"); return; }
    for (auto _ : state) {
        if (level.sinceRelease() > 0.45) {
            state.PauseTiming();
            if (!level.OpenAndShoot()) { state.SkipWithError("Scene5 does not load"); break; }
            state.ResumeTiming();
        }
        level.e->Frame(kDt);
    }
}
BENCHMARK(BM_ArcheryFrameArrowInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
