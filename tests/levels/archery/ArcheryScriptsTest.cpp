#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlayerRun.h"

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
    PlayerRun run(script, start + " --seconds " + std::to_string(seconds));
    Replay r;
    r.code = run.code;
    r.output = run.output;
    for (size_t at = r.output.find("PLAYER LOST"); at != std::string::npos; at = r.output.find("PLAYER LOST", at + 1)) ++r.lost;
    for (const auto& j : run.trace) {
        const std::string kind = j.value("kind", "");
        if (kind == "archery-shot") r.shots.push_back(j.value("hit", false));
        if (kind == "scene-event" && j.value("name", "") == "FireArrow") ++r.fired;
        if (kind == "scene-event" && j.value("name", "") == "DrawArrow") ++r.draws;
        if ((kind == "scene-loaded" || kind == "scene-unloaded") && j.value("name", "") == "Scene5") r.scenes.push_back(kind);
    }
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
