#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Replay {
    int code = -1;
    std::string output;
    std::vector<bool> shots;           // each arrow's score, in shooting order
    int fired = 0, draws = 0, lost = 0;
    std::vector<std::string> scenes;   // loads and unloads of "Scene5", from the map
};

// Replays a recorded session with the player, headless, and reads its trace.
Replay Play(const std::string& script, double seconds, const std::string& start) {
    fs::path dir = fs::temp_directory_path() / ("bt-archery-replay-" + std::to_string(::getpid()) + "-" + script);
    fs::create_directories(dir);
    fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string(BT_BINARY) + " --headless " + start + " --script " +
                      (fs::path(BT_TEST_DATA) / "scripts" / script).string() + " --trace " + trace.string() +
                      " --seconds " + std::to_string(seconds) + " --settings " + (dir / "settings").string() + " 2>&1";
    Replay r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
        int status = pclose(p);
        if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    }
    for (size_t at = r.output.find("PLAYER LOST"); at != std::string::npos; at = r.output.find("PLAYER LOST", at + 1)) ++r.lost;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", "");
        if (kind == "archery-shot") r.shots.push_back(j.value("hit", false));
        if (kind == "scene-event" && j.value("name", "") == "FireArrow") ++r.fired;
        if (kind == "scene-event" && j.value("name", "") == "DrawArrow") ++r.draws;
        if ((kind == "scene-loaded" || kind == "scene-unloaded") && j.value("name", "") == "Scene5") r.scenes.push_back(kind);
    }
    fs::remove_all(dir);
    return r;
}

TEST(ArcheryScripts, TheRecordedSessionsOfTheShippedLevelWinAndLose) {
    struct Case {
        const char* script;
        std::vector<bool> shots;
        int lost;
    };
    const Case cases[] = {
        // Drawn, aimed against the drift and corrected: three bullseyes.
        {"archery_win.txt", {true, true, true}, 0},
        // The second arrow a flick from the aim's start: it misses, and the level is lost once.
        {"archery_lose.txt", {true, false, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Replay r = Play(c.script, 18, "--scene Scene5");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.shots, c.shots) << r.output;
        // One release per arrow, although every pull asked for a draw on many frames.
        EXPECT_EQ(r.fired, 3);
        EXPECT_GT(r.draws, 3);
        EXPECT_EQ(r.lost, c.lost) << r.output;
    }
}

TEST(ArcheryScripts, TheLevelPlaysFromTheMapAndComesBack) {
    struct Case {
        const char* script;
        double seconds;
        std::vector<bool> shots;
        std::vector<std::string> scenes;
    };
    const Case cases[] = {
        // Won: the level closes behind the cover and the map awards the badge.
        {"map_archery_win.txt", 30, {true, true, true}, {"scene-loaded", "scene-unloaded"}},
        // Lost, then retried from the result panel: a fresh copy of the level.
        {"map_archery_lose_retry.txt", 24, {true, false, true},
         {"scene-loaded", "scene-unloaded", "scene-loaded", "scene-unloaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Replay r = Play(c.script, c.seconds, "--dev --level 5");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.shots, c.shots) << r.output;
        EXPECT_EQ(r.scenes, c.scenes) << r.output;
    }
}

}  // namespace
