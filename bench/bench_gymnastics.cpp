// A frame of the Gymnastics level opened by itself, logic and physics only (headless, no
// renderer): while a scout that jumped too short falls limp onto the stack and brings the
// scout below down with it (two jointed rag-dolls of eleven limbs), and while a scout runs.
// Target: a median under 0.2 ms for the falling rag-doll.
#include "LevelBench.h"
#include "levels/gymnastics/RagDollMaker.h"
#include "levels/gymnastics/Scene6Controller.h"
#include "levels/gymnastics/StackingPlayerAnimation.h"

using levels::gymnastics::RagDollMaker;
using levels::gymnastics::Scene6Controller;

namespace {

Scene6Controller* Controller(LevelBench& level) {
    platform::SceneObject* o = level.Obj("SceneScripts");
    return o ? o->GetComponent<Scene6Controller>() : nullptr;
}

// Frames until the needle gives this jump height, then the tap.
bool TapAt(LevelBench& level, int height) {
    Scene6Controller* ctl = Controller(level);
    for (int f = 0; ctl && f < 3000; ++f) {
        if (!ctl->needleStopped() && ctl->JumpHeightNow() == height) {
            ctl->SceneEvent("Tap", "");
            return true;
        }
        level.Frame();
    }
    return false;
}

// A good first scout, then a second one far too short, up to the moment it goes limp.
bool UpToTheFall(LevelBench& level) {
    if (!level.Open("Scene6") || !TapAt(level, 22)) return false;
    Scene6Controller* ctl = Controller(level);
    for (int f = 0; f < 600 && ctl->scoutsMade() < 2; ++f) level.Frame();
    if (!TapAt(level, 24)) return false;
    for (int f = 0; f < 600; ++f) {
        if (ctl->scout(1)->GetComponent<RagDollMaker>()->limp()) return true;
        level.Frame();
    }
    return false;
}

// The two seconds after the second scout goes limp: it falls, the stack collapses, the lost
// panel bounces in.
void BM_GymnasticsFrameRagDollFalling(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 120, [&] { return UpToTheFall(level); }, "Scene6 does not reach the fall");
}
BENCHMARK(BM_GymnasticsFrameRagDollFalling)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The first scout's run, from the tap to the landing, with the needle panel closing.
void BM_GymnasticsFrameRunning(benchmark::State& state) {
    LevelBench level;
    TimeFrames(state, level, 150, [&] { return level.Open("Scene6") && TapAt(level, 22); },
               "Scene6 does not start a run");
}
BENCHMARK(BM_GymnasticsFrameRunning)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
