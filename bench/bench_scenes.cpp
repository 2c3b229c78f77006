// CPU of one frame on every scene at 1280x720: the engine's frame (logic, routines, tweens,
// physics) and the renderer's submission, with Mesa finishing the picture between iterations
// (GPU-side work is not counted). Each scene is opened by itself, as a level is, and run for
// two seconds first so its effects are in full flow. The game thread's time is told apart from
// the driver's own threads: Mesa's command thread (when glthread is on) and llvmpipe's
// rasterisers.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/AntialiasChoice.h"
#include "platform/render/DriverOptions.h"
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

double Seconds(clockid_t clock) {
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The CPU clocks of this process's other threads, by what they do, found by their names.
struct DriverThreads {
    std::vector<clockid_t> command, raster;

    DriverThreads() {
        DIR* dir = opendir("/proc/self/task");
        if (!dir) return;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            char path[300], name[32] = {};
            std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
            FILE* f = std::fopen(path, "r");
            if (!f) continue;
            if (!std::fgets(name, sizeof name, f)) name[0] = 0;
            std::fclose(f);
            // A thread's CPU clock, as the kernel numbers them (what pthread_getcpuclockid gives).
            const auto tid = static_cast<clockid_t>(std::atoi(e->d_name));
            const clockid_t clock = (~tid << 3) | 6;
            if (std::strncmp(name, "llvmpipe", 8) == 0) raster.push_back(clock);
            else if (std::strstr(name, ":gl")) command.push_back(clock);
        }
        closedir(dir);
    }
    static double Sum(const std::vector<clockid_t>& clocks) {
        double t = 0;
        for (clockid_t c : clocks) t += Seconds(c);
        return t;
    }
};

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
        renderer->DrawInto(surface->framebuffer());
        // BADGETRAIL_SMOOTHING=0 or 1, as for the player, to weigh the edge-smoothing pass.
        if (int smoothing = AntialiasChoice::SmoothingForced(); smoothing >= 0)
            renderer->SetEdgeSmoothing(smoothing ? Renderer::EdgeSmoothing::On : Renderer::EdgeSmoothing::Off);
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
    const DriverThreads driver;
    double rebuilds = 0, uploads = 0, frameCpu = 0, renderCpu = 0, finishCpu = 0, wall = 0;
    const double command0 = DriverThreads::Sum(driver.command), raster0 = DriverThreads::Sum(driver.raster);
    const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        const double w0 = Seconds(CLOCK_MONOTONIC);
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
        double t3 = ThreadCpu();
        run.surface->Finish();
        finishCpu += ThreadCpu() - t3;
        wall += Seconds(CLOCK_MONOTONIC) - w0;
        state.ResumeTiming();
    }
    const auto perFrame = [&](double seconds) { return seconds * 1e3 / static_cast<double>(state.iterations()); };
    const RenderStats& s = run.renderer->stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    // Still meshes merged anew, per frame: a moving one that keeps stopping costs its group.
    state.counters["rebuilds"] = benchmark::Counter(rebuilds / static_cast<double>(state.iterations()));
    state.counters["uploads"] = benchmark::Counter(uploads / static_cast<double>(state.iterations()));
    // The split of the game thread's time: the engine's frame, and the render submission (with
    // a software driver and no command thread, its geometry work runs here too).
    state.counters["frameMs"] = perFrame(frameCpu);
    state.counters["renderMs"] = perFrame(renderCpu);
    // The game thread while it waits for the finished picture: a threaded driver hands it the
    // commands not yet passed on.
    state.counters["finishMs"] = perFrame(finishCpu);
    // The driver's own threads, per frame: Mesa's command thread (0 when glthread is off) and
    // llvmpipe's rasterisers; and the whole process.
    state.counters["driverMs"] = perFrame(DriverThreads::Sum(driver.command) - command0);
    state.counters["rasterMs"] = perFrame(DriverThreads::Sum(driver.raster) - raster0);
    state.counters["processMs"] = perFrame(Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0);
    // A frame from its start to the finished picture, on the clock: what bounds the frame rate
    // before the picture is shown.
    state.counters["wallMs"] = perFrame(wall);
}

[[maybe_unused]] const bool registered = [] {
    // As the player runs: Mesa's work on its own thread (set mesa_glthread=false to compare).
    DriverOptions::PreferThreadedDriver();
    for (const char* scene : {"Map", "Scene1", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Showcase"})
        benchmark::RegisterBenchmark((std::string("BM_SceneFrame/") + scene).c_str(),
                                     [scene](benchmark::State& st) { SceneFrame(st, scene); })
            ->Unit(benchmark::kMillisecond)
            // A set count: the time the benchmark library sees leaves out the wait for the
            // picture, so it would otherwise run thousands of frames to fill its half second.
            ->Iterations(120)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
