#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int code = -1;
    std::string out;  // standard output and error together
};

// `env`: variables set for the player alone, as "NAME=value ".
RunResult RunPlayer(const std::string& args, const std::string& env = "") {
    std::string cmd = env + std::string(BT_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PlayerRun : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("bt-player-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Settings() const { return " --settings " + (dir / "settings").string(); }
};

}  // namespace

TEST_F(PlayerRun, HeadlessRunPrintsATrace) {
    RunResult r = RunPlayer("--headless --seconds 3 --trace -" + Settings());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(R"("kind":"scene-loaded","name":"Map")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("frame":0)"), std::string::npos);
}

TEST_F(PlayerRun, TheSameScriptGivesTheSameTraceLineForLine) {
    std::ofstream(dir / "s.txt") << "at 0.2 tap 640 360\nat 0.5 drag 100 100 to 400 300 over 0.5\nat 1.5 mouse down 10 10\n"
                                    "at 1.6 mouse up\nat 2 quit\n";
    std::string args = "--headless --state-hash --seed 7 --script " + (dir / "s.txt").string() + Settings();
    RunResult a = RunPlayer(args + " --trace " + (dir / "a.jsonl").string());
    RunResult b = RunPlayer(args + " --trace " + (dir / "b.jsonl").string());
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_EQ(b.code, 0) << b.out;
    std::string ta = ReadFile(dir / "a.jsonl"), tb = ReadFile(dir / "b.jsonl");
    EXPECT_NE(ta.find(R"("kind":"state")"), std::string::npos);
    EXPECT_EQ(ta, tb);
}

TEST_F(PlayerRun, BadInputGivesAClearMessageAndLosesNothing) {
    // A bad script is refused before the run starts.
    std::ofstream(dir / "bad.txt") << "at 1 tap 1 1\nat 2 fly\n";
    RunResult r = RunPlayer("--headless --script " + (dir / "bad.txt").string() + Settings());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("bad.txt:2: unknown command \"fly\""), std::string::npos) << r.out;

    // A bad scene file names file, object, component and field.
    fs::create_directories(dir / "assets/scenes");
    std::ofstream(dir / "assets/scenes/Broken.json") << R"({"objects": [ {"name": "Camera", "components": [ {"type": "NoSuchThing"} ]} ]})";
    r = RunPlayer("--headless --seconds 1 --assets " + (dir / "assets").string() + " --scene Broken" + Settings());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Broken.json: object \"Camera\": unknown component type \"NoSuchThing\""), std::string::npos) << r.out;
    r = RunPlayer("--headless --check-scenes --assets " + (dir / "assets").string() + Settings());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("unknown component type"), std::string::npos) << r.out;

    // A corrupt settings file is logged, kept aside, and the run goes on.
    fs::create_directories(dir / "settings");
    std::ofstream(dir / "settings/settings.json") << "{ not json";
    r = RunPlayer("--headless --seconds 0.5" + Settings());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("settings.json"), std::string::npos) << r.out;
    bool backup = false;
    for (auto& e : fs::directory_iterator(dir / "settings"))
        if (e.path().filename().string().find("corrupt") != std::string::npos) backup = ReadFile(e.path()) == "{ not json";
    EXPECT_TRUE(backup);

    r = RunPlayer("--headless --fps 0" + Settings());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("--fps takes a whole number"), std::string::npos);
}

TEST_F(PlayerRun, ShippedScenesAreValid) {
    RunResult r = RunPlayer("--headless --check-scenes" + Settings());
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(PlayerRun, TheWholeTrailIsWonInOneSittingAndPlayAgainStartsOver) {
    // Every level's won session in turn from the map: a level that stops winning, an advert that
    // keeps the next level from loading, or a map that loses its way stops the story short.
    fs::path trace = dir / "trail.jsonl";
    RunResult r = RunPlayer("--headless --script " + (fs::path(BT_TEST_DATA) / "scripts" / "map_whole_trail.txt").string() +
                            " --trace " + trace.string() + Settings());
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> story;
    int adverts = 0;
    double lastAward = -1, lastPanel = -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", ""), name = j.value("name", "");
        if ((kind == "scene-loaded" || kind == "scene-unloaded") && name.rfind("Scene", 0) == 0)
            story.push_back(kind + " " + name);
        if (kind == "sound" && name == "badge") {
            story.push_back("badge");
            lastAward = j.value("t", 0.0);
        }
        if (kind == "sound" && name == "panel") lastPanel = j.value("t", 0.0);
        if (j.value("call", "") == "interstitial.show") ++adverts;
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 6; ++n) {
        expected.push_back("scene-loaded Scene" + std::to_string(n));
        expected.push_back("scene-unloaded Scene" + std::to_string(n));
        expected.push_back("badge");
    }
    EXPECT_EQ(story, expected) << r.out;
    EXPECT_EQ(adverts, 3) << "an interstitial at every second press of play";
    EXPECT_GT(lastPanel, lastAward + 10) << "after \"Play again\" the first badge's panel drops in again";
}

// A headless run draws nothing, so it makes no pictures or texture recipes; a screenshot makes
// those its frame shows, and keeps none of them in the user's cache folder. (Profiling traces
// one "timing" line for each piece made.)
TEST_F(PlayerRun, HeadlessRunMakesArtOnlyForAScreenshot) {
    const std::string home = "HOME=" + (dir / "home").string() + " XDG_CACHE_HOME=" + (dir / "cache").string() + " ";
    auto made = [&](const std::string& extra) {
        fs::path trace = dir / "t.jsonl";
        RunResult r = RunPlayer("--headless --seconds 1.5 --trace " + trace.string() + extra + Settings(), home + "BADGETRAIL_PROFILE=1 ");
        EXPECT_EQ(r.code, 0) << r.out;
        std::string t = ReadFile(trace);
        int n = 0;
        for (const char* what : {R"("what":"picture")", R"("what":"recipe")"})
            for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(made(""), 0);
    EXPECT_EQ(made(" --dev --level 3"), 0);
    EXPECT_GT(made(" --screenshot " + (dir / "shot.png").string() + "@1"), 0);
    EXPECT_FALSE(fs::exists(dir / "home" / ".cache" / "badgetrail"));
    EXPECT_FALSE(fs::exists(dir / "cache" / "badgetrail"));  // (the GL driver may keep its shaders there)
}

// A window shows the map, and a display that cannot be reached ends the run with a reason.
// (Under LeakSanitizer the display's drivers are left out: they are loaded without symbols, so
// no suppression can name what they keep until exit.)
TEST_F(PlayerRun, AWindowShowsTheMapOrSaysWhyNot) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xvfb-run";
    const std::string noDriverLeaks = "ASAN_OPTIONS=detect_leaks=0 ";
    fs::path shot = dir / "window.png";
    const std::string window = "BADGETRAIL_ART_CACHE=" + (dir / "art").string() + " BADGETRAIL_PROFILE=1 " + noDriverLeaks +
                               "WAYLAND_DISPLAY= xvfb-run -a -s '-screen 0 1280x720x24' ";
    const std::string trace = " --trace " + (dir / "t.jsonl").string();
    RunResult r = RunPlayer("--seconds 1 --screenshot " + shot.string() + "@0.5" + trace + Settings(), window);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("window: "), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(shot)) << r.out;
    EXPECT_GT(fs::file_size(shot), 20000u);  // the map, not one flat colour
    EXPECT_NE(ReadFile(dir / "t.jsonl").find(R"("what":"picture")"), std::string::npos);

    // The art the window made is kept, and the next window reads all of it.
    EXPECT_FALSE(fs::is_empty(dir / "art"));
    r = RunPlayer("--seconds 1" + trace + Settings(), window);
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string t = ReadFile(dir / "t.jsonl");
    EXPECT_NE(t.find(R"("what":"art read")"), std::string::npos);
    EXPECT_EQ(t.find(R"("what":"picture")"), std::string::npos) << t;

    fs::remove_all(dir / "art");
    r = RunPlayer("--seconds 1" + Settings(), "BADGETRAIL_ART_CACHE=" + (dir / "art").string() + " " + noDriverLeaks +
                                                  "WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 DISPLAY=:9731 ");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "art"));  // nothing shown, nothing kept
}

// SDL2 is opened only for a window or a sound card: a headless run needs none, and a window
// without the library ends like any window that cannot open, naming the library and why.
TEST_F(PlayerRun, SdlIsOpenedOnlyForAWindow) {
    const std::string missing = "BADGETRAIL_SDL2=libno-such-sdl.so.0 ";
    RunResult r = RunPlayer("--headless --seconds 2 --wav " + (dir / "out.wav").string() + Settings(), missing);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("SDL"), std::string::npos) << r.out;

    r = RunPlayer("--seconds 1" + Settings(), missing + "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:9731 ");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("cannot open a window: cannot load SDL2 (libno-such-sdl.so.0): "), std::string::npos) << r.out;
}
