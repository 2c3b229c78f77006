// A frame of the Engineering level opened by itself, logic and physics only (headless, no
// renderer): while the cart rides the course, and while its loose wheels come off.
// Target: a median under 0.1 ms.
#include "LevelBench.h"
#include "flow/SceneControllerParent.h"
#include "levels/engineering/Scene4Controller.h"

namespace {

// A fresh copy of the level, built (the wheels tightened or not) and half a second into the ride.
bool OpenAndRide(LevelBench& level, bool fastened) {
    if (!level.Open("Scene4")) return false;
    auto* ctrl = level.Obj(flow::SceneControllerParent::kSceneScripts)->GetComponent<levels::engineering::Scene4Controller>();
    ctrl->wheelsOnTight = fastened;
    ctrl->SceneEvent("DroppedAll", "CartZone");
    level.e->RunFor(2.2);  // both zooms, then half a second of the ride
    return true;
}

// Straight on, the cart meets the first rock about 2.4 s into the ride: 1.5 s of frames riding.
void BM_EngineeringFrameRiding(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 90, [&] { return OpenAndRide(level, true); }, "Scene4 does not load");
}
BENCHMARK(BM_EngineeringFrameRiding)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Loose wheels, from half a second into the ride: the wheels slide out and fall, sparks fly and
// the camera closes in.
void BM_EngineeringFrameWheelsOff(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 90, [&] { return OpenAndRide(level, false); }, "Scene4 does not load");
}
BENCHMARK(BM_EngineeringFrameWheelsOff)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
