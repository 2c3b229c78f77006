#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlayerRun.h"

namespace {

struct Replay {
    std::vector<std::string> events;  // scene events but "Tap" (sent on every frame of a touch), and scene loads
    std::vector<std::string> runs;    // the runner's log lines "scout : height : multiplier"
    std::string output;
    int code = -1;
};

// Replays a recorded session headless with the player and reads back its trace and log.
Replay Play(const std::string& script, const std::string& start) {
    PlayerRun run(script, start);
    Replay r;
    r.code = run.code;
    r.output = run.output;
    r.events = run.Events({"Scene6"}, "Tap");
    for (const auto& j : run.Lines("log")) {
        std::string text = j.value("text", "");
        if (text.size() > 4 && text.find(" : ") != std::string::npos) r.runs.push_back(text);
    }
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
