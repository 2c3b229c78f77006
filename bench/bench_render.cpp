// Renderer figures on the Showcase scene, drawn off screen by Mesa (llvmpipe here):
// CPU time of one frame's submission, whole frames until the GPU is done, and the work a
// frame asks of the driver (draw calls, program and texture switches).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

struct ShowcaseRun {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<OffscreenSurface> surface;
    Renderer* renderer = nullptr;
    std::string error;

    ShowcaseRun(int w, int h, int samples) {
        EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.width = w;
        cfg.height = h;
        engine = std::make_unique<Engine>(cfg);
        engine->log().SetEcho(false);
        app::RegisterAllComponents(engine->registry());
        app::AddSystems(*engine);
        surface = OffscreenSurface::Create(w, h, samples, error);
        if (!surface) return;
        renderer = engine->AddSystem(std::make_unique<Renderer>(*engine));
        auto load = engine->LoadSceneAdditive("Showcase");
        engine->Frame(1 / 60.f);
        if (load->failed()) { error = load->error(); return; }
        engine->SetActiveScene(load->scene());
        engine->RunFor(2.0);  // effects in full flow
        surface->BindForDrawing();
    }
    bool ok() const { return surface && renderer && error.empty(); }
    void Counters(benchmark::State& state) const {
        const RenderStats& s = renderer->stats();
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["programSwitches"] = s.programSwitches;
        state.counters["textureBinds"] = s.textureBinds;
        state.counters["triangles"] = s.triangles;
        state.counters["particles"] = s.particles;
    }
};

// CPU spent issuing one frame; the GPU (llvmpipe's threads) finishes it between iterations.
void BM_ShowcaseSubmission(benchmark::State& state) {
    ShowcaseRun run(1280, 720, static_cast<int>(state.range(0)));
    if (!run.ok()) { state.SkipWithError(run.error.c_str()); return; }
    for (auto _ : state) {
        run.engine->Render();
        state.PauseTiming();
        run.surface->Finish();
        run.engine->Frame(1 / 60.f);
        state.ResumeTiming();
    }
    run.Counters(state);
}
BENCHMARK(BM_ShowcaseSubmission)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Whole frames, wall clock, until the picture is finished: what sets the frame rate.
void BM_ShowcaseFrame(benchmark::State& state) {
    ShowcaseRun run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!run.ok()) { state.SkipWithError(run.error.c_str()); return; }
    for (auto _ : state) {
        run.engine->Frame(1 / 60.f);
        run.engine->Render();
        run.surface->Finish();
    }
    run.Counters(state);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowcaseFrame)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 4})
    ->Args({800, 1280, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
