#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlayerRun.h"

namespace {

// The state hash at the end of full_trail.txt. Any change to what a level does over the trail
// moves it; when the change is meant, replay the script and take the last "state" line's hash
// (scripts/make_trail_script.py remakes the script itself when a level's timing moves).
constexpr const char* kFullTrailHash = "43f7dd9bb1423e31";

}  // namespace

// The whole trail from the map: six levels won in turn with their adverts closed, the finale,
// and "Play again" bringing the first badge's play panel back.
TEST(FullTrail, TheRecordedTrailEarnsAllSixBadgesAndStartsAgain) {
    PlayerRun run("full_trail.txt", "--state-hash");
    ASSERT_EQ(run.code, 0) << run.output;

    std::vector<std::string> story;  // levels loaded, results, badges and the finale, in order
    std::string lastHash;
    double finaleAt = -1, panelAfterFinale = -1;
    for (const auto& j : run.trace) {
        const std::string kind = j.value("kind", ""), name = j.value("name", "");
        const double t = j.value("t", 0.0);
        if (kind == "scene-loaded" && name.rfind("Scene", 0) == 0) story.push_back(name);
        if (kind == "sound" && (name == "win" || name == "lose" || name == "badge")) story.push_back(name);
        if (kind == "log" && j.value("text", "") == "All six badges earned!") {
            story.push_back("finale");
            finaleAt = t;
        }
        if (kind == "sound" && name == "panel" && finaleAt >= 0 && panelAfterFinale < 0) panelAfterFinale = t;
        if (kind == "state") lastHash = j.value("hash", "");
    }

    std::vector<std::string> expected;
    for (int level = 1; level <= 6; ++level)
        for (const char* step : {"", "win", "badge"}) expected.push_back(*step ? step : "Scene" + std::to_string(level));
    expected.push_back("finale");
    EXPECT_EQ(story, expected) << run.output;
    EXPECT_GT(panelAfterFinale, finaleAt) << "no play panel after \"Play again\"";
    EXPECT_EQ(lastHash, kFullTrailHash);
}
