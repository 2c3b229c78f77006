// A frame of the Archery level opened by itself, logic only (headless, no renderer), while an
// arrow flies to the target with its trails on and the camera, the mark and the sparkle move.
// Target: a median under 0.1 ms.
#include "LevelBench.h"

namespace {

// A fresh copy of the level and a quick flick: the finger pulls down and lifts, so the arrow
// flies as soon as the draw ends.
bool OpenAndShoot(LevelBench& level) {
    if (!level.Open("Scene5")) return false;
    auto& e = *level.e;
    e.RunFor(0.3);
    platform::Vec2 p{640, 500};
    e.input().FingerDown(0, p);
    level.Frame();
    for (int i = 0; i < 10; ++i) {
        p.y -= 15;
        e.input().FingerMove(0, p);
        level.Frame();
    }
    e.input().FingerUp(0, p);
    e.RunFor(0.9);  // drawn, and released on the frame after
    return true;
}

// The flight lasts 0.5 s from the release.
void BM_ArcheryFrameArrowInFlight(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 27, [&] { return OpenAndShoot(level); }, "Scene5 does not load");
}
BENCHMARK(BM_ArcheryFrameArrowInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
