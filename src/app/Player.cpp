/*
 * Runs the game from command line to exit code. RunPlayer parses the options and hands them to a
 * Player, whose Run calls Start once, Step until it answers false, and then Finish. Start has
 * Setup build the engine, front end and systems, then begins loading the first scene; Step feeds
 * input, runs one frame and shows it; Finish writes what is due at the end. The exit code is 0 for
 * a good run, 1 when a scene or an output failed, and 2 when the game could not start or its front
 * end gave up.
 */
#include "app/Player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/Registration.h"
#include "app/RenderFrontEnd.h"
#include "app/StateHash.h"
#include "flow/GameManager.h"
#include "flow/StandaloneLevel.h"
#include "platform/ads/DemoAdNetwork.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/scenefile/Template.h"
#include "platform/services/MemoryCounters.h"
#include "platform/services/ScopedTimer.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/RectTransform.h"

namespace app {

namespace fs = std::filesystem;

// The game's data travels with the program: next to it in a build folder, or in
// ../share/badgetrail/ of an installed prefix. Nothing points back into the source tree,
// so a build folder copied or installed elsewhere still runs.
std::string DefaultAssetsDir() {
    // The variable wins over the search and its folder is not checked; set but empty, it counts as
    // unset.
    if (const char* env = std::getenv("BADGETRAIL_ASSETS"); env && *env) return env;
    std::error_code ec;
    // This link names the running program on Linux. Where it cannot be read, ec is set and the
    // search falls through to "assets" in the working directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        // A folder counts only if it holds scenes/. The path is then tidied:
        // /opt/bin/../share/badgetrail/assets becomes /opt/share/badgetrail/assets.
        for (const fs::path& candidate : {dir / "assets", dir / ".." / "share" / "badgetrail" / "assets"})
            if (fs::is_directory(candidate / "scenes", ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return "assets";
}

// Tries XDG_DATA_HOME, then HOME, and last a folder in the working directory. Empty variables are
// passed over.
std::string DefaultSettingsDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "badgetrail").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/badgetrail").string();
    return ".badgetrail";
}

// The slot is a static inside the function, so it exists from the first call on and can be filled
// during another file's static initialisation. It holds an empty function until something is
// assigned through the reference.
Player::FrontEndFactory& Player::frontEndFactory() {
    static FrontEndFactory f;
    return f;
}

Player::WorldLocator& Player::worldLocator() {
    static WorldLocator f;
    return f;
}

Player::Player(Options options) : options_(std::move(options)) {}
// The order matters: the timer sink points at the engine's trace and the front end was made with a
// reference to the engine, so both are let go before the engine is.
Player::~Player() {
    platform::ScopedTimer::SetSink(nullptr);
    frontEnd_.reset();
    engine_.reset();
}

// The order of the steps is part of the design: the script is read before anything is built, the
// trace opens before the timers that write to it, and a window opens before the systems, which may
// have to wait for it. False leaves the reason in error, and Start then ends the run.
bool Player::Setup(std::string& error) {
    started_ = std::chrono::steady_clock::now();
    if (const char* m = std::getenv("BADGETRAIL_MEMORY"); m && *m == '1') memoryReport_ = true;
    if (!options_.script.empty()) {
        if (!script_.Load(options_.script, error)) return false;
        hasScript_ = true;
    }
    platform::EngineConfig cfg;
    cfg.assetsDir = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
    cfg.width = options_.width;
    cfg.height = options_.height;
    cfg.devRun = options_.dev;
    cfg.headless = options_.headless;
    // A headless run still has to be drawn when it takes screenshots.
    cfg.drawn = !options_.headless || !options_.screenshots.empty();
    // Headless runs repeat exactly; a played game varies. The seed is the one place the clock is read.
    cfg.seed = options_.seed ? *options_.seed
               : options_.headless ? 1
                                   : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    engine_ = std::make_unique<platform::Engine>(cfg);
    platform::Engine& e = *engine_;
    if (!options_.trace.empty() && !e.trace().Open(options_.trace, &error)) return false;
    if (options_.trace == "-") e.log().SetEcho(true);
    if (!options_.trace.empty() && platform::ScopedTimer::RequestedByEnvironment()) platform::ScopedTimer::SetSink(&e.trace());
    // Held in an optional so that it can be stopped by hand below, before the off-screen surface
    // is timed by itself. It counts from started_, so the work above is included.
    std::optional<platform::ScopedTimer> setupTimer(std::in_place, "start-up", "setup", started_);
    // A window first: where it can, it opens on another thread while the game sets up and
    // loads its first scene.
    if (!options_.headless && !options_.checkScenes && !OpenFrontEnd(error)) return false;
    {
        platform::ScopedTimer timer("start-up", "registration");
        RegisterAllComponents(e.registry());
    }
    {
        // The sound card's own thread waits for the window's video; this one goes on to the map.
        platform::ScopedTimer timer("start-up", "systems");
        // Without a front end there is nothing to wait for, and an empty function is passed.
        AddSystems(e, frontEnd_ ? frontEnd_->BeforeSound() : std::function<void()>{});
    }
    if (auto* ads = e.system<platform::DemoAdNetwork>()) {
        platform::DemoAdSettings s;
        if (!platform::DemoAdSettings::Parse(options_.ads, s, error)) return false;
        ads->SetSettings(s);
    }
    if (!options_.wav.empty()) {
        auto* audio = e.system<platform::AudioSystem>();
        // The sound is recorded by the null audio device, so a run that plays through a real one
        // cannot write the file. Finish relies on this check when it uses the device without
        // testing it.
        if (!options_.headless || !audio || !audio->nullDevice()) {
            error = "--wav needs --headless";
            return false;
        }
        audio->nullDevice()->Capture(true);
    }
    e.settings().OpenFolder(options_.settingsDir.empty() ? DefaultSettingsDir() : options_.settingsDir, &e.log());

    setupTimer.reset();
    // Screenshots of a headless run render off screen.
    if (options_.headless && !options_.screenshots.empty()) {
        platform::ScopedTimer windowTimer("start-up", "window");
        if (!OpenFrontEnd(error)) return false;
    }
    // One flag for each requested screenshot, under the same index as in options_.screenshots.
    shotTaken_.assign(options_.screenshots.size(), false);
    return true;
}

bool Player::OpenFrontEnd(std::string& error) {
    // Before AddSystems, which would install it too, when the window opens first.
    InstallRenderFrontEnd();
    // Still empty after the install above means that this build has no way to draw.
    if (!frontEndFactory()) {
        error = options_.headless ? "this build cannot render screenshots" : "this build has no window; run with --headless";
        return false;
    }
    frontEnd_ = frontEndFactory()(*engine_, options_, error);
    return frontEnd_ != nullptr;
}

// Gives the script the screen position of a named object. Interface elements are tried first, then
// whatever worldLocator holds; a false answer becomes one of the script's problems.
bool Player::Locate(const std::string& name, platform::Vec2& out) {
    platform::SceneObject* o = engine_->Find(name);
    if (!o) return false;
    // A rectangle may be out of date after a change in the interface, so layout that is due is
    // done before it is read.
    if (auto* ui = engine_->system<platform::InterfaceSystem>()) ui->LayOutIfDue();
    if (auto* rect = o->GetComponent<platform::RectTransform>()) {
        // Interface elements live in screen pixels; aim at the rectangle's centre.
        out = rect->ScreenRect().center();
        return true;
    }
    if (worldLocator()) return worldLocator()(*engine_, *o, out);
    return false;
}

// Called after each frame and once more at the end. A shot with a time is taken in the first frame
// that reaches it, one without a time at the end.
void Player::TakeDueScreenshots(bool atEnd) {
    if (!frontEnd_) return;
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        const auto& s = options_.screenshots[i];
        if (shotTaken_[i]) continue;
        bool due = s.at ? engine_->time().time + 1e-6 >= *s.at : atEnd;
        // A timed shot the run never reached is still taken at the end: with a.png@5 and a run of
        // 3 s, the file shows the last frame.
        if (!due && !(atEnd && s.at)) continue;
        std::string err;
        if (!frontEnd_->WriteScreenshot(s.file, err)) {
            engine_->log().Error(err);
            ++failures_;
        }
        // Set after a failure too, so a file that cannot be written is tried and counted once, not
        // in every frame.
        shotTaken_[i] = true;
    }
}

// With a front end the new size goes through it, and a refusal is only a warning that leaves the
// run going. The trace line is written only when the size was accepted.
void Player::Resize(int width, int height) {
    platform::Engine& e = *engine_;
    std::string err;
    if (frontEnd_) {
        if (!frontEnd_->Resize(width, height, err)) {
            e.log().Warning("resize to " + std::to_string(width) + "x" + std::to_string(height) + " skipped: " + err);
            return;
        }
    } else {
        e.screen().width = width;
        e.screen().height = height;
    }
    e.trace().Write("resize", {{"width", width}, {"height", height}});
}

// Loads every template and then every scene, and stops with 1 at the first that fails. A folder
// that does not exist is passed over and counts as having no files.
int Player::CheckScenes() {
    platform::Engine& e = *engine_;
    fs::path root = e.config().assetsDir;
    std::vector<fs::path> scenes, templates;
    std::error_code ec;
    for (auto& [dir, out] : {std::pair{root / "scenes", &scenes}, std::pair{root / "templates", &templates}}) {
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().extension() == ".json") out->push_back(entry.path());
        // Directory order is unspecified; sorting makes the output, and which bad file is met
        // first, the same on each run.
        std::sort(out->begin(), out->end());
    }
    platform::SceneFileLoader loader(e.registry(), e.assets());
    for (auto& t : templates) {
        std::string err;
        // Templates are asked for by file name without the extension: Coin.json as "Coin".
        if (!e.assets().Get<platform::Template>(t.stem().string(), &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        std::printf("ok %s\n", t.string().c_str());
    }
    for (auto& s : scenes) {
        nlohmann::json doc;
        std::string err;
        // Declared inside the loop so that one scene's objects are freed before the next is built.
        std::vector<std::unique_ptr<platform::SceneObject>> roots;
        if (!loader.ReadJson(s, doc, err) || !loader.BuildScene(doc, s.string(), roots, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        std::printf("ok %s\n", s.string().c_str());
    }
    std::printf("%zu scenes and %zu templates are valid\n", scenes.size(), templates.size());
    return 0;
}

// Answers -1 when the game is ready for Step, otherwise the exit code. Run tells the two apart by
// the sign.
int Player::Start() {
    std::string error;
    if (!Setup(error)) {
        std::fprintf(stderr, "badgetrail: %s\n", error.c_str());
        return 2;
    }
    if (options_.checkScenes) return CheckScenes();
    platform::Engine& e = *engine_;
    const std::string first = options_.scene.empty() ? "Map" : options_.scene;
    // A level opened by itself has no map to go back to: it restarts in place.
    if (first != "Map") e.AddSystem(std::make_unique<flow::StandaloneLevel>(e));
    load_ = e.LoadSceneAdditive(first);
    fixedDt_ = 1.f / static_cast<float>(options_.fps);
    // A headless run needs an end: the given one, the script's quit, or 10 s past its last line.
    limit_ = options_.seconds ? *options_.seconds
             : options_.headless ? std::max(10.0, script_.lastTime() + 10.0)
                                 : 1e18;
    lastWall_ = frontEnd_ ? frontEnd_->WallSeconds() : 0;
    return -1;
}

// One pass of the main loop; false ends the run. Input comes before the frame so that the frame
// can react to it, and screenshots come after Present so that they show it.
bool Player::Step() {
    platform::Engine& e = *engine_;
    auto locate = [this](const std::string& n, platform::Vec2& out) { return Locate(n, out); };
    if (frontEnd_ && !frontEnd_->PumpEvents(e.input())) return false;
    if (hasScript_) {
        // The time passed is the one before this frame advances it, so a command at 0 runs ahead
        // of the first frame.
        script_.Apply(e.time().time, e.input(), locate);
        int w = 0, h = 0;
        if (script_.TakeResize(w, h)) Resize(w, h);
    }
    float dt = fixedDt_;
    // Only a windowed run follows the clock. A headless run keeps fixedDt_ even when it has a
    // front end for screenshots, so that it repeats exactly.
    if (!options_.headless && frontEnd_) {
        double now = frontEnd_->WallSeconds();
        // A long stall (a dragged window, a breakpoint) resumes without a jump.
        dt = static_cast<float>(std::clamp(now - lastWall_, 0.0, 0.1));
        lastWall_ = now;
        // Sound stops and comes back with the game.
        if (auto* audio = e.system<platform::AudioSystem>()) audio->SetPaused(frontEnd_->paused());
        // lastWall_ has already been moved on, so the time spent paused is not added to the first
        // frame afterwards.
        if (frontEnd_->paused()) return true;
    }
    {
        // The first frame builds the first scene: timed apart in a profiled run.
        std::optional<platform::ScopedTimer> loadTimer;
        if (!activated_) loadTimer.emplace("start-up", "first-scene-load");
        e.Frame(dt);
    }
    // The load begun in Start is complete only after some frames, so it is looked at after each
    // one until it is done. The else below puts the jump in a later Step than the activation.
    if (!activated_ && load_->done()) {
        activated_ = true;
        if (load_->failed()) {
            std::fprintf(stderr, "badgetrail: %s\n", load_->error().c_str());
            loadFailed_ = true;
            return false;
        }
        e.SetActiveScene(load_->scene());
        if (options_.devLevel) jumpPending_ = true;
    } else if (jumpPending_) {
        // One frame after the map's start, so that its own travel to badge 0 is replaced.
        jumpPending_ = false;
        // If the scene has no such object or component, the level jump is dropped without a
        // message.
        if (auto* scripts = e.Find("GameScripts"))
            if (auto* gm = scripts->GetComponent<flow::GameManager>()) gm->JumpToLevel(options_.devLevel);
    }
    if (memoryReport_ && e.time().frameCount % 60 == 0) platform::MemoryCounters::Sample();
    if (options_.stateHash && e.time().frameCount % 60 == 0) {
        if (auto* ui = e.system<platform::InterfaceSystem>()) ui->LayOutIfDue();
        // Sixteen hex digits and the closing zero. Short values are padded: 255 is written as
        // 00000000000000ff.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash(e)));
        e.trace().Write("state", {{"hash", hex}});
    }
    if (frontEnd_ && !presented_) {
        {
            platform::ScopedTimer frameTimer("start-up", "first-frame");
            frontEnd_->Present(e);
        }
        platform::ScopedTimer sinceStart("start-up", "to-first-frame", started_);
        // A benchmark that gives the moment it launched the process (ns on the system clock)
        // also gets the time before the player began: loading the program and its libraries.
        if (const char* launched = std::getenv("BADGETRAIL_LAUNCHED_NS"); launched && *launched) {
            // The launch time is on the system clock, while the timer wants a start on the steady
            // one. The elapsed time carries over: a launch 40 ms ago becomes a start 40 ms before
            // the steady clock's now.
            const auto sinceLaunch = std::chrono::system_clock::now().time_since_epoch() -
                                     std::chrono::nanoseconds(std::strtoll(launched, nullptr, 10));
            platform::ScopedTimer fromLaunch("start-up", "from-launch", std::chrono::steady_clock::now() - sinceLaunch);
        }
        presented_ = true;
    } else if (frontEnd_) {
        frontEnd_->Present(e);
    }
    TakeDueScreenshots(false);
    if (hasScript_ && script_.quitRequested()) return false;
    // The small margin keeps a time that summed to just under the limit from costing an extra
    // frame.
    if (e.time().time + 1e-9 >= limit_) return false;
    return true;
}

// Turns what went wrong during the run into the exit code. A failed scene load was already printed
// in Step and ends here at once, and so does a front end that gave up, without screenshots or a
// WAV file.
int Player::Finish() {
    if (loadFailed_) return 1;
    if (frontEnd_ && !frontEnd_->failure().empty()) {
        std::fprintf(stderr, "badgetrail: %s\n", frontEnd_->failure().c_str());
        return 2;
    }
    TakeDueScreenshots(true);
    if (memoryReport_) {
        // For bench/memory.sh; on standard error, so traces stay as they are.
        platform::MemoryCounters::Sample();
        std::fprintf(stderr, "memory: heap %zu bytes now, %zu at most; uploaded to the GPU %zu bytes\n",
                     platform::MemoryCounters::HeapInUse(), platform::MemoryCounters::heapPeak(),
                     platform::MemoryCounters::uploaded());
    }
    if (!options_.wav.empty()) {
        std::string err;
        platform::Engine& e = *engine_;
        if (!platform::WavFile::Write(options_.wav, e.system<platform::AudioSystem>()->nullDevice()->captured(),
                                      platform::Mixer::kSampleRate, err)) {
            std::fprintf(stderr, "badgetrail: %s\n", err.c_str());
            ++failures_;
        }
    }
    // A name the script could not find makes the run exit with 1, though play went on, so an
    // automated run notices it.
    for (auto& p : script_.problems()) {
        std::fprintf(stderr, "badgetrail: %s\n", p.c_str());
        ++failures_;
    }
    return failures_ ? 1 : 0;
}

int Player::Run() {
    if (int code = Start(); code >= 0) return code;
    while (Step()) {
    }
    return Finish();
}

int RunPlayer(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "badgetrail: %s\n", error.c_str());
        return 2;
    }
    // Looked at only after the whole line has parsed: --help beside an unknown option reports the
    // option instead.
    if (o.help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }
    Player p(std::move(o));
    return p.Run();
}

}  // namespace app
