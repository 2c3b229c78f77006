// Rasterising our vector pictures and texture recipes: pictures the first map frame shows,
// the largest drawings, and the sky's cloud recipe. Wall time and the CPU of all threads.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/render/AssetJson.h"
#include "platform/render/ParallelRows.h"
#include "platform/render/TextureRecipe.h"
#include "platform/render/VectorDrawing.h"
#include "platform/scenefile/AssetLibrary.h"

using namespace platform;

namespace {

// `alone`: on this thread only, as the threads that make whole pieces side by side do.
void Picture(benchmark::State& state, const std::string& name, bool alone) {
    std::optional<ParallelRows::OneThreadHere> one;
    if (alone) one.emplace();
    AssetLibrary lib(BADGETRAIL_ASSETS);
    nlohmann::json j;
    std::string error, file = "pictures/" + name + ".json";
    VectorDrawing d;
    if (!AssetJson::Load(lib, file, j, error) || !d.Read(j, file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CpuTexture t;
    for (auto _ : state) d.Rasterise(t);
    state.counters["shapes"] = static_cast<double>(d.shapeCount());
    state.counters["pixels"] = static_cast<double>(t.width) * t.height;
}

void Clouds(benchmark::State& state) {
    TextureRecipe r;
    r.kind = TextureRecipe::Kind::Clouds;
    r.size = 256;
    r.scale = 4;
    r.octaves = 5;
    for (auto _ : state) r.Generate();
}
BENCHMARK(Clouds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

[[maybe_unused]] const bool registered = [] {
    for (const char* name : {"badge_survival", "badge_gymnastics", "logo_badge_trail", "icon_sound_on", "icon_music_on",
                             "house_ad", "dial_mid"})
        for (bool alone : {false, true})
            benchmark::RegisterBenchmark((std::string(alone ? "PictureAlone/" : "Picture/") + name).c_str(),
                                         [name, alone](benchmark::State& st) { Picture(st, name, alone); })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
