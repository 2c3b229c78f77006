#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Replays a recorded session of the shipped level with the player, headless, and answers the
// scene events of its trace in order as "name(args)".
std::vector<std::string> ReplayedEvents(const std::string& script, double seconds, std::string& output, int& code,
                                        const std::string& start = "--scene Scene3") {
    fs::path dir = fs::temp_directory_path() / ("bt-raft-replay-" + std::to_string(::getpid()) + "-" + script);
    fs::create_directories(dir);
    fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string(BT_BINARY) + " --headless " + start + " --script " +
                      (fs::path(BT_TEST_DATA) / "scripts" / script).string() + " --trace " + trace.string() +
                      " --seconds " + std::to_string(seconds) + " --settings " + (dir / "settings").string() + " 2>&1";
    output.clear();
    code = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        int status = pclose(p);
        if (WIFEXITED(status)) code = WEXITSTATUS(status);
    }
    std::vector<std::string> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", "");
        if (kind == "scene-event") events.push_back(j.value("name", "") + "(" + j.value("args", "") + ")");
        // From the map, the level's coming and going is part of the story.
        if (start.find("--level") != std::string::npos && (kind == "scene-loaded" || kind == "scene-unloaded") &&
            j.value("name", "") == "Scene3")
            events.push_back(kind + " Scene3");
    }
    fs::remove_all(dir);
    return events;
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
        std::string output;
        int code = -1;
        std::vector<std::string> events = ReplayedEvents(c.script, c.seconds, output, code);
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(events, c.events) << output;
    }
}

// Straight on, the first obstacle is met no sooner than 6 s into the ride: time to see the
// hint and try the gesture.
TEST(RaftScripts, GoingStraightMeetsTheFirstRockAfterSixSeconds) {
    fs::path dir = fs::temp_directory_path() / ("bt-raft-straight-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string(BT_BINARY) + " --headless --scene Scene3 --seconds 10 --trace " +
                            (dir / "t.jsonl").string() + " --settings " + (dir / "settings").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "t.jsonl");
    double collided = -1;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == "scene-event" && j.value("name", "") == "Collided" && collided < 0)
            collided = j.value("t", 0.0);
    }
    fs::remove_all(dir);
    EXPECT_GE(collided, 6.0);
    EXPECT_LT(collided, 8.0) << "going straight must still lose";
}

// A resize in a run that renders: the pictures after it have the new size.
TEST(RaftScripts, AResizeMidLevelRendersAtTheNewSize) {
    fs::path dir = fs::temp_directory_path() / ("bt-raft-resize-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "after.png";
    std::string output;
    int code = -1;
    std::vector<std::string> events =
        ReplayedEvents("rafting_resize.txt", 20, output, code, "--scene Scene3 --screenshot " + shot.string() + "@17");
    EXPECT_EQ(code, 0) << output;
    std::ifstream png(shot, std::ios::binary);
    ASSERT_TRUE(png) << output;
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
        std::string output;
        int code = -1;
        std::vector<std::string> events = ReplayedEvents(c.script, c.seconds, output, code, "--dev --level 3");
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(events, c.events) << output;
    }
}

}  // namespace
