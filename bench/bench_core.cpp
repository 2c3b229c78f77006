// Engine core figures: a frame of a 1,000-object scene, loading a 1,000-object scene file,
// and one settings write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Spinner and Bobber change their own object's transform while Watcher reads another object's, so
// every item in the generated scene has work to do as frames run. ThousandObjectScene writes the
// three into JSON by type name, MakeEngine registers them under the same names, and the benchmarks
// then either run frames of the loaded scene or read and build its file over and over.
struct Spinner : Component {
    float speed = 30;
    Quat step;
    // Worked out once for a 1/60 s frame: speed 20 gives a third per frame. Update ignores the
    // real frame length, so other frame times would change the turning rate.
    void Start() override { step = Quat::AngleAxis(speed / 60.f, Vec3::Up()); }
    void Update() override { object().SetLocalRotation(object().localRotation() * step); }
    static void Describe(TypeBuilder<Spinner>& t) { t.Field("speed", &Spinner::speed); }
};
struct Bobber : Component {
    float phase = 0;
    void FixedUpdate() override {
        phase += 0.02f;
        Vec3 p = object().localPosition();
        // Only y is replaced, staying within 0.1 of zero, so the item keeps the x and z the scene
        // file gave it.
        p.y = 0.1f * std::sin(phase);
        object().SetLocalPosition(p);
    }
    static void Describe(TypeBuilder<Bobber>& t) { t.Field("phase", &Bobber::phase); }
};
struct Watcher : Component {
    SceneObject* target = nullptr;
    float seen = 0;
    void Update() override {
        if (target) seen += target->position().y;
    }
    static void Describe(TypeBuilder<Watcher>& t) { t.Field("target", &Watcher::target); }
};

// 100 groups of 9 items make 100 + 900 = 1,000 objects. Only the items carry components, three
// each, and each Watcher targets its own parent, whose name is unique while item names repeat in
// every group.
std::string ThousandObjectScene() {
    std::string s = R"({"objects": [)";
    for (int g = 0; g < 100; ++g) {
        if (g) s += ",";
        s += R"({"name": "Group)" + std::to_string(g) + R"(", "position": [)" + std::to_string(g) + R"(, 0, 0], "children": [)";
        for (int i = 0; i < 9; ++i) {
            if (i) s += ",";
            s += R"({"name": "Item)" + std::to_string(i) + R"(", "position": [0, 0, )" + std::to_string(i) +
                 R"(], "components": [ {"type": "Spinner", "speed": 20}, {"type": "Bobber"}, {"type": "Watcher", "target": "Group)" +
                 std::to_string(g) + R"("} ]})";
        }
        s += "]}";
    }
    return s + "]}";
}

fs::path WriteAssets() {
    // The process id keeps runs going on side by side out of each other's folder; the calling
    // benchmark removes it.
    fs::path dir = fs::temp_directory_path() / ("bt-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(dir / "scenes/Thousand.json") << ThousandObjectScene();
    return dir;
}

std::unique_ptr<Engine> MakeEngine(const fs::path& assets) {
    EngineConfig cfg;
    cfg.assetsDir = assets;
    auto e = std::make_unique<Engine>(cfg);
    e->log().SetEcho(false);
    e->registry().Register<Spinner>("Spinner");
    e->registry().Register<Bobber>("Bobber");
    e->registry().Register<Watcher>("Watcher");
    return e;
}

void BM_Frame1000Objects(benchmark::State& state) {
    fs::path dir = WriteAssets();
    auto e = MakeEngine(dir);
    auto load = e->LoadSceneAdditive("Thousand");
    e->Frame(1 / 60.f);
    if (load->failed()) state.SkipWithError(load->error().c_str());
    for (auto _ : state) e->Frame(1 / 60.f);
    // A fixed figure, not a count: it must follow the loop bounds in ThousandObjectScene.
    state.counters["objects"] = 1000;
    fs::remove_all(dir);
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

void BM_Load1000ObjectSceneFile(benchmark::State& state) {
    fs::path dir = WriteAssets();
    auto e = MakeEngine(dir);
    SceneFileLoader loader(e->registry(), e->assets());
    for (auto _ : state) {
        // Declared inside the loop, so every pass parses and builds from nothing, and freeing the
        // objects is timed too.
        nlohmann::json doc;
        std::string err;
        std::vector<std::unique_ptr<SceneObject>> roots;
        if (!loader.ReadJson(dir / "scenes/Thousand.json", doc, err) || !loader.BuildScene(doc, "Thousand", roots, err))
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(roots.data());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Load1000ObjectSceneFile)->Unit(benchmark::kMillisecond);

void BM_SettingsWrite(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("bt-bench-settings-" + std::to_string(::getpid()));
    Settings s;
    Log log;
    log.SetEcho(false);
    s.OpenFolder(dir, &log);
    for (const char* k : {"playMusic", "playSound", "gemCount", "currentLevel", "gamesPlayed", "extraInstruc"}) s.SetInt(k, 1);
    int i = 0;
    // The value alternates 1, 0, 1, so no write repeats the one already stored.
    for (auto _ : state) s.SetInt("shownDouble", ++i & 1);
    fs::remove_all(dir);
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
