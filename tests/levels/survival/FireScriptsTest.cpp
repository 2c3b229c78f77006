// The recorded sessions of the two fire levels (tests/data/scripts/), replayed headless by the
// player against the shipped scenes, and the session from the map replayed in-process too, to
// see the badge awarded and the next badge's panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/PlayerRun.h"
#include "flow/GameManager.h"
#include "levels/survival/FireRig.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace fs = std::filesystem;

namespace {

// Runs the player on a script and answers the scene events of its trace as "name(args)", with
// the fire levels' loading and unloading when the session starts on the map.
std::vector<std::string> ReplayedEvents(const std::string& script, const std::string& start, std::string& output, int& code) {
    PlayerRun run(script, start);
    output = run.output;
    code = run.code;
    return run.Events(start.empty() ? std::vector<std::string>{"Scene1", "Scene2"} : std::vector<std::string>{});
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
    auto grey = [&](int post) {
        return rig.Obj("Valley/Posts/Post" + std::to_string(post) + "/Board/Badge")
            ->GetComponent<platform::SpriteRenderer>()->material().GetFloat("_GrayscaleAmount");
    };
    EXPECT_EQ(rig.PlayScript("map_survival_win.txt", 40), "");
    EXPECT_EQ(rig.e->FindScene("Scene1"), nullptr);
    EXPECT_EQ(rig.Obj("GameScripts")->GetComponent<flow::GameManager>()->currentLevel(), 2);
    EXPECT_FLOAT_EQ(grey(0), 0) << "Wilderness Survival is awarded";
    EXPECT_FLOAT_EQ(grey(1), 1);
    EXPECT_EQ(rig.Obj("Interface/PlayPanel/Name")->GetComponent<platform::Text>()->text, "Outdoor Cooking");
    EXPECT_TRUE(rig.Active("Interface/PlayPanel"));
}

}  // namespace
