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
    std::vector<std::string> events;  // scene events but "Tap" (sent on every frame of a touch), and scene loads
    std::vector<std::string> runs;    // the runner's log lines "scout : height : multiplier"
    std::string output;
    int code = -1;
};

// Replays a recorded session headless with the player and reads back its trace and log.
Replay Play(const std::string& script, const std::string& start) {
    Replay r;
    fs::path dir = fs::temp_directory_path() / ("bt-gym-replay-" + std::to_string(::getpid()) + "-" + script);
    fs::create_directories(dir);
    fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string(BT_BINARY) + " --headless " + start + " --script " +
                      (fs::path(BT_TEST_DATA) / "scripts" / script).string() + " --trace " + trace.string() +
                      " --settings " + (dir / "settings").string() + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
        int status = pclose(p);
        if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    }
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", ""), name = j.value("name", "");
        if (kind == "scene-event" && name != "Tap") r.events.push_back(name + "(" + j.value("args", "") + ")");
        if ((kind == "scene-loaded" || kind == "scene-unloaded") && name == "Scene6") r.events.push_back(kind + " Scene6");
        if (kind == "log") {
            std::string text = j.value("text", "");
            if (text.size() > 4 && text.find(" : ") != std::string::npos) r.runs.push_back(text);
        }
    }
    fs::remove_all(dir);
    return r;
}

TEST(GymScripts, TheRecordedSessionsOfTheShippedLevelWinAndLose) {
    struct Case {
        const char* script;
        const char* start;
        std::vector<std::string> runs;
        std::vector<std::string> events;
    };
    const std::vector<std::string> win = {"scene-loaded Scene6", "Trampoline()", "CompletedRun(Good)", "Trampoline()", "CompletedRun(Good)",
                                          "Trampoline()", "CompletedRun(Good)", "scene-unloaded Scene6"};
    const Case cases[] = {
        // Three taps in the green: three scouts stacked.
        {"gymnastics_win.txt", "--scene Scene6", {"0 : 22 : 1", "1 : 40 : 2", "2 : 58 : 3"}, win},
        // The second scout's jump is far too low: it goes limp and the level is lost.
        {"gymnastics_lose.txt", "--scene Scene6", {"0 : 22 : 1", "1 : 26 : 1"},
         {"scene-loaded Scene6", "Trampoline()", "CompletedRun(Good)", "Trampoline()", "CompletedRun(Failed)",
          "scene-unloaded Scene6"}},
        // From the map, the last badge: the level closes after the win and the finale follows.
        {"map_gymnastics_win.txt", "--dev --level 6", {"0 : 22 : 1", "1 : 40 : 2", "2 : 58 : 3"},
         {"scene-loaded Scene6", "Trampoline()", "CompletedRun(Good)", "Trampoline()", "CompletedRun(Good)",
          "Trampoline()", "CompletedRun(Good)", "scene-unloaded Scene6"}},
        // Lost from the map and retried from the panel: a fresh copy of the level, no badge.
        {"map_gymnastics_lose_retry.txt", "--dev --level 6", {"0 : 22 : 1", "1 : 24 : 1"},
         {"scene-loaded Scene6", "Trampoline()", "CompletedRun(Good)", "Trampoline()", "CompletedRun(Failed)",
          "scene-unloaded Scene6", "scene-loaded Scene6", "scene-unloaded Scene6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Replay r = Play(c.script, c.start);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.runs, c.runs) << r.output;
        EXPECT_EQ(r.events, c.events) << r.output;
        const bool finale = r.output.find("All six badges earned!") != std::string::npos;
        EXPECT_EQ(finale, std::string(c.script) == "map_gymnastics_win.txt") << r.output;
    }
}

}  // namespace
