// A whole headless replay in-process, as `badgetrail --headless` runs it: set-up, both scene
// loads, every frame and the teardown. The rafting win from the map is 48 s of game; the goal
// is under 50 ms (1000 times real time). The full trail (about 193 s) is measured beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/Player.h"
#include "platform/core/Engine.h"

namespace {

namespace fs = std::filesystem;

void Replay(benchmark::State& state, const char* script, int level) {
    const fs::path settings = fs::temp_directory_path() / ("bt-bench-replay-" + std::to_string(::getpid()));
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(settings);
        app::Options o;
        o.headless = true;
        o.assetsDir = BADGETRAIL_ASSETS;
        o.settingsDir = settings.string();
        o.script = std::string(BADGETRAIL_ASSETS) + "/../tests/data/scripts/" + script;
        if (level) {
            o.dev = true;
            o.devLevel = level;
        }
        state.ResumeTiming();
        app::Player p(std::move(o));
        if (p.Start() >= 0) {
            state.SkipWithError("the replay did not start");
            break;
        }
        while (p.Step()) {
        }
        gameSeconds = p.engine().time().time;
        if (p.Finish() != 0) {
            state.SkipWithError("the replay ended with a failure");
            break;
        }
    }
    fs::remove_all(settings);
    state.counters["game_s"] = gameSeconds;
}

void BM_ReplayMapRaftingWin(benchmark::State& state) { Replay(state, "map_rafting_win.txt", 3); }
BENCHMARK(BM_ReplayMapRaftingWin)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReplayFullTrail(benchmark::State& state) { Replay(state, "full_trail.txt", 0); }
BENCHMARK(BM_ReplayFullTrail)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
