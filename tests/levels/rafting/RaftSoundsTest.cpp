// The sounds a player hears in the recorded rafting sessions: which cues the trace shows, not
// when, so that a session recorded again still passes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/PlayerRun.h"

namespace {

// Replays a script headless and answers the names of the sounds started, with how often.
std::multiset<std::string> ReplayedSounds(const std::string& script, double seconds, const std::string& start,
                                          std::string& output) {
    PlayerRun run(script, start + " --seconds " + std::to_string(seconds));
    EXPECT_EQ(run.code, 0) << run.output;
    output = run.output;
    std::multiset<std::string> sounds;
    for (const auto& j : run.Lines("sound")) sounds.insert(j.value("name", "") + "/" + j.value("channel", ""));
    return sounds;
}

TEST(RaftSounds, TheRecordedSessionsPlayTheirCues) {
    struct Case {
        const char* script;
        double seconds;
        const char* start;
        std::vector<std::string> heard, unheard;
        size_t steers;  // a splash for each steering swipe
    };
    const Case cases[] = {
        {"rafting_win.txt", 36, "--scene Scene3",
         {"music_level/music", "water/effects", "steer/effects", "win/effects"}, {"crash/effects", "lose/effects"}, 5},
        {"rafting_lose.txt", 11, "--scene Scene3",
         {"music_level/music", "water/effects", "crash/effects", "lose/effects"}, {"win/effects"}, 0},
        // From the map: its music and cues around the ride, and the award after the win.
        {"map_rafting_win.txt", 48, "--dev --level 3",
         {"music_map/music", "travel/effects", "panel/effects", "button/effects", "music_level/music", "water/effects",
          "steer/effects", "win/effects", "badge/effects"},
         {"crash/effects", "lose/effects"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string output;
        std::multiset<std::string> sounds = ReplayedSounds(c.script, c.seconds, c.start, output);
        for (const std::string& s : c.heard) EXPECT_TRUE(sounds.count(s)) << s << " not heard\n" << output;
        for (const std::string& s : c.unheard) EXPECT_FALSE(sounds.count(s)) << s << " heard";
        EXPECT_GE(sounds.count("steer/effects"), c.steers);
    }
}

}  // namespace
