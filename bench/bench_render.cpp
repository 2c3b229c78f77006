// Renderer figures on the Showcase scene, drawn off screen by Mesa (llvmpipe here):
// CPU time of one frame's submission, whole frames until the GPU is done, and the work a
// frame asks of the driver (draw calls, program and texture switches).
// Arguments: width, height, samples per pixel (-1: chosen for the renderer, as the game does)
// and edge smoothing (-1 automatic, 0 off, 1 on).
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

    ShowcaseRun(int w, int h, int samples, int smoothing) {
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
        if (smoothing >= 0) renderer->SetEdgeSmoothing(smoothing ? Renderer::EdgeSmoothing::On : Renderer::EdgeSmoothing::Off);
        auto load = engine->LoadSceneAdditive("Showcase");
        engine->Frame(1 / 60.f);
        if (load->failed()) { error = load->error(); return; }
        engine->SetActiveScene(load->scene());
        engine->RunFor(2.0);  // effects in full flow
        surface->BindForDrawing();
        // The first frames build the shaders and send the meshes and textures: start-up work
        // (bench/startup.sh), not a frame's.
        for (int i = 0; i < 3; ++i) {
            engine->Render();
            surface->Finish();
            engine->Frame(1 / 60.f);
        }
    }
    explicit ShowcaseRun(const benchmark::State& state)
        : ShowcaseRun(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                      static_cast<int>(state.range(3))) {}
    bool ok() const { return surface && renderer && error.empty(); }
    void Counters(benchmark::State& state) const {
        const RenderStats& s = renderer->stats();
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["programSwitches"] = s.programSwitches;
        state.counters["textureBinds"] = s.textureBinds;
        state.counters["textureUploads"] = s.textureUploads;
        state.counters["triangles"] = s.triangles;
        state.counters["particles"] = s.particles;
        state.counters["samples"] = surface->samples();
        state.counters["smoothing"] = s.edgeSmoothing;
    }
};

// CPU spent issuing one frame; the GPU (llvmpipe's threads) finishes it between iterations.
void BM_ShowcaseSubmission(benchmark::State& state) {
    ShowcaseRun run(state);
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
BENCHMARK(BM_ShowcaseSubmission)
    ->Args({1280, 720, -1, -1})
    ->Args({1280, 720, 0, 0})
    ->Args({1280, 720, 4, -1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Whole frames, wall clock, until the picture is finished: what sets the frame rate.
void BM_ShowcaseFrame(benchmark::State& state) {
    ShowcaseRun run(state);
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
    ->Args({1280, 720, -1, -1})
    ->Args({1280, 720, 0, 0})
    ->Args({1280, 720, 0, 1})
    ->Args({1280, 720, 4, -1})
    ->Args({800, 1280, -1, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
