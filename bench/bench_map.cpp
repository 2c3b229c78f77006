// A frame of the badge map, logic only (headless, no renderer), with the map at rest and
// while the camera travels.
#include <benchmark/benchmark.h>

#include "app/Player.h"
#include "app/Registration.h"
#include "flow/MapMovement.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

std::unique_ptr<Engine> MapEngine() {
    EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    auto e = std::make_unique<Engine>(cfg);
    e->log().SetEcho(false);
    app::RegisterAllComponents(e->registry());
    app::AddSystems(*e);
    auto load = e->LoadSceneAdditive("Map");
    e->Frame(1 / 60.f);
    if (!load->failed()) e->SetActiveScene(load->scene());
    return e;
}

void BM_MapFrameAtRest(benchmark::State& state) {
    auto e = MapEngine();
    e->RunFor(3.0);
    for (auto _ : state) e->Frame(1 / 60.f);
}
BENCHMARK(BM_MapFrameAtRest)->Unit(benchmark::kMicrosecond);

void BM_MapFrameTravelling(benchmark::State& state) {
    auto e = MapEngine();
    e->RunFor(3.0);
    SceneObject* map = e->Find("Map");
    auto* mm = map ? map->GetComponent<flow::MapMovement>() : nullptr;
    if (!mm) { state.SkipWithError("no map"); return; }
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 600 == 0) mm->TestMoveWon();  // keeps an award and a travel going
        e->Frame(1 / 60.f);
    }
}
BENCHMARK(BM_MapFrameTravelling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
