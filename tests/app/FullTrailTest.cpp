#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// The state hash at the end of full_trail.txt. Any change to what a level does over the trail
// moves it; when the change is meant, replay the script and take the last "state" line's hash
// (scripts/make_trail_script.py remakes the script itself when a level's timing moves).
constexpr const char* kFullTrailHash = "43f7dd9bb1423e31";

}  // namespace

// The whole trail from the map: six levels won in turn with their adverts closed, the finale,
// and "Play again" bringing the first badge's play panel back.
TEST(FullTrail, TheRecordedTrailEarnsAllSixBadgesAndStartsAgain) {
    fs::path dir = fs::temp_directory_path() / ("bt-full-trail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string(BT_BINARY) + " --headless --state-hash --script " +
                            (fs::path(BT_TEST_DATA) / "scripts" / "full_trail.txt").string() + " --trace " +
                            (dir / "t.jsonl").string() + " --settings " + (dir / "settings").string() + " 2>&1";
    std::string output;
    int code = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        int status = pclose(p);
        if (WIFEXITED(status)) code = WEXITSTATUS(status);
    }
    ASSERT_EQ(code, 0) << output;

    std::vector<std::string> story;  // levels loaded, results, badges and the finale, in order
    std::string lastHash;
    double finaleAt = -1, panelAfterFinale = -1;
    std::ifstream in(dir / "t.jsonl");
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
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
    fs::remove_all(dir);

    std::vector<std::string> expected;
    for (int level = 1; level <= 6; ++level)
        for (const char* step : {"", "win", "badge"}) expected.push_back(*step ? step : "Scene" + std::to_string(level));
    expected.push_back("finale");
    EXPECT_EQ(story, expected) << output;
    EXPECT_GT(panelAfterFinale, finaleAt) << "no play panel after \"Play again\"";
    EXPECT_EQ(lastHash, kFullTrailHash);
}
