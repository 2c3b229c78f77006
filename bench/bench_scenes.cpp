// CPU of one frame on every scene at 1280x720: the engine's frame (logic, routines, tweens,
// physics) and the renderer's submission, with Mesa finishing the picture between iterations
// (GPU-side work is not counted). Each scene is opened by itself, as a level is, and run for
// two seconds first so its effects are in full flow.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

constexpr float kDt = 1 / 60.f;

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct SceneRun {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<OffscreenSurface> surface;
    Renderer* renderer = nullptr;
    std::string error;

    explicit SceneRun(const std::string& scene) {
        EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.width = 1280;
        cfg.height = 720;
        engine = std::make_unique<Engine>(cfg);
        engine->log().SetEcho(false);
        app::RegisterAllComponents(engine->registry());
        app::AddSystems(*engine);
        surface = OffscreenSurface::Create(cfg.width, cfg.height, -1, error);
        if (!surface) return;
        renderer = engine->AddSystem(std::make_unique<Renderer>(*engine));
        auto load = engine->LoadSceneAdditive(scene);
        engine->Frame(kDt);
        if (load->failed()) { error = load->error(); return; }
        engine->SetActiveScene(load->scene());
        engine->RunFor(2.0);
        surface->BindForDrawing();
        // The first frames build shaders and send meshes and textures: start-up, not a frame.
        for (int i = 0; i < 3; ++i) {
            engine->Render();
            surface->Finish();
            engine->Frame(kDt);
        }
    }
    bool ok() const { return surface && renderer && error.empty(); }
};

void SceneFrame(benchmark::State& state, const std::string& scene) {
    SceneRun run(scene);
    if (!run.ok()) { state.SkipWithError(run.error.c_str()); return; }
    double rebuilds = 0, uploads = 0, frameCpu = 0, renderCpu = 0;
    for (auto _ : state) {
        double t0 = ThreadCpu();
        run.engine->Frame(kDt);
        double t1 = ThreadCpu();
        run.engine->Render();
        double t2 = ThreadCpu();
        frameCpu += t1 - t0;
        renderCpu += t2 - t1;
        state.PauseTiming();
        rebuilds += run.renderer->stats().mergeRebuilds;
        uploads += run.renderer->stats().textureUploads;
        run.surface->Finish();
        state.ResumeTiming();
    }
    const RenderStats& s = run.renderer->stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    // Still meshes merged anew, per frame: a moving one that keeps stopping costs its group.
    state.counters["rebuilds"] = benchmark::Counter(rebuilds / static_cast<double>(state.iterations()));
    state.counters["uploads"] = benchmark::Counter(uploads / static_cast<double>(state.iterations()));
    // The split of the game thread's time: the engine's frame, and the render submission (with
    // a software driver, its geometry work runs here too).
    state.counters["frameMs"] = frameCpu * 1e3 / static_cast<double>(state.iterations());
    state.counters["renderMs"] = renderCpu * 1e3 / static_cast<double>(state.iterations());
}

[[maybe_unused]] const bool registered = [] {
    for (const char* scene : {"Map", "Scene1", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Showcase"})
        benchmark::RegisterBenchmark((std::string("BM_SceneFrame/") + scene).c_str(),
                                     [scene](benchmark::State& st) { SceneFrame(st, scene); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
