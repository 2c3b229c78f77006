// A frame of the Whitewater Rafting level opened by itself, logic and physics only (headless,
// no renderer): while the raft rides the rapids, and while it breaks up on the first rock.
// Target: a median under 0.1 ms.
#include "LevelBench.h"

namespace {

// Straight on, the raft meets the first rock at about 6.6 s: from 0.5 s, 3.5 s of frames are riding.
void BM_RaftingFrameRiding(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 210, [&] { return level.Open("Scene3") && (level.e->RunFor(0.5), true); },
               "Scene3 does not load");
}
BENCHMARK(BM_RaftingFrameRiding)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// From the contact on: the splash, the sail falling, the logs drifting apart, the lost panel.
void BM_RaftingFrameBreakingUp(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 270, [&] { return level.Open("Scene3") && (level.e->RunFor(6.5), true); },
               "Scene3 does not load");
}
BENCHMARK(BM_RaftingFrameBreakingUp)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
