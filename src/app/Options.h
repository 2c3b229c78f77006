#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The player's command line.
struct Options {
    bool headless = false;
    int fps = 60;
    int width = 1280, height = 720;
    std::string scene;           // --scene: open one scene by itself
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    std::string settingsDir;
    std::string assetsDir;
    bool dev = false;
    int devLevel = 0;            // --level N (with --dev): start the trail at level N
    bool fullscreen = false;
    std::string script;
    std::string trace;
    std::string wav;             // --wav: what a headless run played, as a WAV file
    bool stateHash = false;
    bool checkScenes = false;
    bool help = false;
    std::string ads;             // --ads: the demo advert network's settings
    struct Shot {
        std::string file;
        std::optional<double> at;  // end of the run when unset
    };
    std::vector<Shot> screenshots;
};

// Answers false with a message for a bad command line.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* HelpText();

}  // namespace app
