// A frame of the badge map, logic only (headless, no renderer), with the map at rest and
// while the camera travels.
#include "LevelBench.h"
#include "flow/MapMovement.h"

using namespace platform;

namespace {

void BM_MapFrameAtRest(benchmark::State& state) {
    LevelBench map;
    if (!map.Open("Map")) { state.SkipWithError("no map"); return; }
    map.e->RunFor(3.0);
    for (auto _ : state) map.Frame();
}
BENCHMARK(BM_MapFrameAtRest)->Unit(benchmark::kMicrosecond);

void BM_MapFrameTravelling(benchmark::State& state) {
    LevelBench map;
    if (!map.Open("Map")) { state.SkipWithError("no map"); return; }
    map.e->RunFor(3.0);
    SceneObject* o = map.Obj("Map");
    auto* mm = o ? o->GetComponent<flow::MapMovement>() : nullptr;
    if (!mm) { state.SkipWithError("no map"); return; }
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 600 == 0) mm->TestMoveWon();  // keeps an award and a travel going
        map.Frame();
    }
}
BENCHMARK(BM_MapFrameTravelling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
