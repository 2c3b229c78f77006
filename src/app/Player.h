#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/FrontEnd.h"
#include "app/InputScript.h"
#include "app/Options.h"

namespace platform {
class Engine;
class SceneLoad;
class SceneObject;
}

namespace app {

int RunPlayer(int argc, char** argv);

// One run of the game from the command line's options.
class Player {
public:
    explicit Player(Options options);
    ~Player();
    // Answers the process's exit code.
    int Run();
    // Run in pieces, for a host that owns the frame loop (the browser): Start answers an exit
    // code, or -1 to go on; Step is one pass of the loop, false once the run is over; Finish
    // answers the exit code.
    int Start();
    bool Step();
    int Finish();
    // Where the named object is on screen, in drawable pixels from the bottom left.
    bool Locate(const std::string& name, platform::Vec2& out);
    platform::Engine& engine() { return *engine_; }

    // Makes the window or the off-screen renderer; set by the renderer's module.
    using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>(platform::Engine&, const Options&, std::string& error)>;
    static FrontEndFactory& frontEndFactory();
    // Where a scene object is on screen (through the cameras); set by the renderer's module.
    using WorldLocator = std::function<bool(platform::Engine&, const platform::SceneObject&, platform::Vec2& out)>;
    static WorldLocator& worldLocator();

private:
    bool Setup(std::string& error);
    bool OpenFrontEnd(std::string& error);
    int CheckScenes();
    void TakeDueScreenshots(bool atEnd);
    void Resize(int width, int height);

    Options options_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<FrontEnd> frontEnd_;
    InputScript script_;
    bool hasScript_ = false;
    std::vector<bool> shotTaken_;
    std::shared_ptr<platform::SceneLoad> load_;
    float fixedDt_ = 1.f / 60.f;
    double limit_ = 0, lastWall_ = 0;
    bool activated_ = false, jumpPending_ = false, loadFailed_ = false, presented_ = false;
    int failures_ = 0;
    bool memoryReport_ = false;  // BADGETRAIL_MEMORY=1: heap and GPU bytes on standard error at the end
    // When the run began, for the start-up timings a profiled run traces.
    std::chrono::steady_clock::time_point started_;
};

std::string DefaultAssetsDir();
std::string DefaultSettingsDir();

}  // namespace app
