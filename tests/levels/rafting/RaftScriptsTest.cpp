#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/PlayerRun.h"

namespace fs = std::filesystem;

namespace {

// Replays a recorded session of the shipped level with the player, headless: its scene events,
// with the level's coming and going when it starts from the map.
PlayerRun Replay(const std::string& script, double seconds, const std::string& start = "--scene Scene3") {
    return PlayerRun(script, start + " --seconds " + std::to_string(seconds));
}
std::vector<std::string> EventsOf(const PlayerRun& run, bool fromMap = false) {
    return run.Events(fromMap ? std::vector<std::string>{"Scene3"} : std::vector<std::string>{});
}

TEST(RaftScripts, TheRecordedRidesOfTheShippedLevelWinAndLose) {
    struct Case {
        const char* script;
        double seconds;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // Steered round every rock, trunk and the island: the ride ends once, untouched.
        {"rafting_win.txt", 36, {"Finished()"}},
        // Straight on into the big rock mid-stream.
        {"rafting_lose.txt", 11, {"Collided(Rock)"}},
        // Only the first finger on the screen steers: a second finger's strokes do nothing...
        {"rafting_second_finger_strokes.txt", 11, {"Collided(Rock)"}},
        // ...and do not spoil the first finger's.
        {"rafting_second_finger_strokes_too.txt", 36, {"Finished()"}},
        // The screen turns upright half way down; the ride goes on and is won.
        {"rafting_resize.txt", 36, {"Finished()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PlayerRun run = Replay(c.script, c.seconds);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(EventsOf(run), c.events) << run.output;
    }
}

// Straight on, the first obstacle is met no sooner than 6 s into the ride: time to see the
// hint and try the gesture.
TEST(RaftScripts, GoingStraightMeetsTheFirstRockAfterSixSeconds) {
    PlayerRun run("", "--scene Scene3 --seconds 10");
    ASSERT_EQ(run.code, 0) << run.output;
    double collided = -1;
    for (const auto& j : run.Lines("scene-event"))
        if (j.value("name", "") == "Collided" && collided < 0) collided = j.value("t", 0.0);
    EXPECT_GE(collided, 6.0);
    EXPECT_LT(collided, 8.0) << "going straight must still lose";
}

// A resize in a run that renders: the pictures after it have the new size.
TEST(RaftScripts, AResizeMidLevelRendersAtTheNewSize) {
    fs::path dir = fs::temp_directory_path() / ("bt-raft-resize-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "after.png";
    PlayerRun run = Replay("rafting_resize.txt", 20, "--scene Scene3 --screenshot " + shot.string() + "@17");
    EXPECT_EQ(run.code, 0) << run.output;
    std::ifstream png(shot, std::ios::binary);
    ASSERT_TRUE(png) << run.output;
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 800);
    EXPECT_EQ(be32(20), 1280);
    fs::remove_all(dir);
}

TEST(RaftScripts, TheLevelPlaysFromTheMapAndComesBack) {
    struct Case {
        const char* script;
        double seconds;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // Won: the level closes behind the cover and the map awards the badge.
        {"map_rafting_win.txt", 48, {"scene-loaded Scene3", "Finished()", "scene-unloaded Scene3"}},
        // Lost, then retried from the result panel: a fresh copy of the level.
        {"map_rafting_lose_retry.txt", 20,
         {"scene-loaded Scene3", "Collided(Rock)", "scene-unloaded Scene3", "scene-loaded Scene3", "scene-unloaded Scene3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PlayerRun run = Replay(c.script, c.seconds, "--dev --level 3");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(EventsOf(run, true), c.events) << run.output;
    }
}

}  // namespace
