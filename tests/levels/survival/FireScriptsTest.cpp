// The recorded sessions of the two fire levels (tests/data/scripts/), replayed headless by the
// player against the shipped scenes, and the session from the map replayed in-process too, to
// see the badge awarded and the next badge's panel.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "flow/GameManager.h"
#include "levels/survival/FireRig.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace fs = std::filesystem;

namespace {

// Runs the player on a script and answers the scene events of its trace as "name(args)", with
// the fire levels' loading and unloading when the session starts on the map.
std::vector<std::string> ReplayedEvents(const std::string& script, const std::string& start, std::string& output, int& code) {
    fs::path dir = fs::temp_directory_path() / ("bt-fire-replay-" + std::to_string(::getpid()) + "-" + script);
    fs::create_directories(dir);
    fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string(BT_BINARY) + " --headless " + start + " --script " +
                      (fs::path(BT_TEST_DATA) / "scripts" / script).string() + " --trace " + trace.string() +
                      " --settings " + (dir / "settings").string() + " 2>&1";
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
        const std::string kind = j.value("kind", ""), name = j.value("name", "");
        if (kind == "scene-event") events.push_back(name + "(" + j.value("args", "") + ")");
        if ((kind == "scene-loaded" || kind == "scene-unloaded") && (name == "Scene1" || name == "Scene2") && start.empty())
            events.push_back(kind + " " + name);
    }
    fs::remove_all(dir);
    return events;
}

std::vector<std::string> Times(int n, const std::string& what) { return std::vector<std::string>(n, what); }
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(FireScripts, TheRecordedSessionsOfBothLevelsEndAsRecorded) {
    struct Case {
        const char* script;
        const char* start;
        std::vector<std::string> events;
    };
    const std::vector<std::string> lit = Join({Times(6, "SwipesStarted()"), {"SwipesCompleted()"}});
    const Case cases[] = {
        {"survival_win.txt", "--scene Scene1", Join({{"DroppedAll(DropZone)"}, lit})},
        {"survival_lose.txt", "--scene Scene1", Join({{"DroppedBad(DropZone)", "DroppedAll(DropZone)"}, lit})},
        {"survival_cancel.txt", "--scene Scene1",
         Join({{"DroppedAll(DropZone)"}, Times(2, "SwipesStarted()"), {"SwipesCancelled()"}, lit})},
        // The logs out of turn and the stone come back with no event.
        {"cooking_win.txt", "--scene Scene2", {"DroppedAll(DropZone)"}},
        {"map_survival_win.txt", "", Join({{"scene-loaded Scene1", "DroppedAll(DropZone)"}, lit, {"scene-unloaded Scene1"}})},
        // The retry replaces the level; the fresh copy goes when the session quits.
        {"map_survival_lose_retry.txt", "",
         Join({{"scene-loaded Scene1", "DroppedBad(DropZone)", "DroppedAll(DropZone)"}, lit,
               {"scene-unloaded Scene1", "scene-loaded Scene1", "scene-unloaded Scene1"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string output;
        int code = -1;
        EXPECT_EQ(ReplayedEvents(c.script, c.start, output, code), c.events) << output;
        EXPECT_EQ(code, 0) << output;
    }
}

TEST(FireScripts, PlayedFromTheMapTheFirstBadgeIsAwardedAndTheSecondComesUp) {
    FireRig rig("Map");
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    app::InputScript script;
    std::string err;
    ASSERT_TRUE(script.Load((fs::path(BT_TEST_DATA) / "scripts" / "map_survival_win.txt").string(), err)) << err;
    auto locate = [&](const std::string& name, platform::Vec2& out) {
        platform::SceneObject* o = rig.e->Find(name);
        auto* rect = o ? o->GetComponent<platform::RectTransform>() : nullptr;
        if (rect) out = rect->ScreenRect().center();
        return rect != nullptr;
    };
    auto grey = [&](int post) {
        return rig.Obj("Valley/Posts/Post" + std::to_string(post) + "/Board/Badge")
            ->GetComponent<platform::SpriteRenderer>()->material().GetFloat("_GrayscaleAmount");
    };
    while (!script.quitRequested() && rig.now() < 40) {
        script.Apply(rig.now(), rig.e->input(), locate);
        rig.Frame();
    }
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
    EXPECT_EQ(rig.e->FindScene("Scene1"), nullptr);
    EXPECT_EQ(rig.Obj("GameScripts")->GetComponent<flow::GameManager>()->currentLevel(), 2);
    EXPECT_FLOAT_EQ(grey(0), 0) << "Wilderness Survival is awarded";
    EXPECT_FLOAT_EQ(grey(1), 1);
    EXPECT_EQ(rig.Obj("Interface/PlayPanel/Name")->GetComponent<platform::Text>()->text, "Outdoor Cooking");
    EXPECT_TRUE(rig.Active("Interface/PlayPanel"));
}

}  // namespace
