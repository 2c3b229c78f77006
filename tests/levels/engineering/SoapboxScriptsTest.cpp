#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/PlayerRun.h"
#include "levels/engineering/CartRig.h"
#include "platform/ui/RectTransform.h"

namespace fs = std::filesystem;

namespace {

// The scene events of a finished trace as "name(args)".
std::vector<std::string> EventsOf(const fs::path& trace) {
    std::vector<std::string> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == "scene-event")
            events.push_back(j.value("name", "") + "(" + j.value("args", "") + ")");
    }
    return events;
}

struct Outcome {
    std::vector<std::string> events;
    std::string message;  // on the result panel
    bool wheelsOff = false;
    bool steering = false;
};

// Plays a recorded session against the shipped level in this process, headless, as the
// player does: the script's input for each frame, then the frame.
Outcome Replay(const std::string& name) {
    Outcome out;
    fs::path trace = fs::temp_directory_path() / ("bt-soapbox-" + std::to_string(::getpid()) + "-" + name + ".jsonl");
    {
        CartRig rig("Scene4");
        EXPECT_FALSE(rig.load->failed()) << rig.load->error();
        std::string err;
        EXPECT_TRUE(rig.e->trace().Open(trace.string(), &err)) << err;
        EXPECT_EQ(rig.PlayScript(name, 60), "");
        auto& ctrl = rig.Get<levels::engineering::Scene4Controller>("SceneScripts");
        out.message = ctrl.endPanel->tmpMessage->text;
        out.wheelsOff = ctrl.crash->goWheelsLeftFront->localPosition().x < -0.55f;
        out.steering = ctrl.moving->canSteer;
    }
    out.events = EventsOf(trace);
    fs::remove(trace);
    return out;
}

TEST(SoapboxScripts, TheRecordedRacesOfTheShippedLevelWinAndLose) {
    struct Case {
        const char* script;
        std::vector<std::string> events;
        const char* message;
        bool wheelsOff;
    };
    const Case cases[] = {
        // Wheels tightened after the second part, steered through every gap: no contact at all.
        {"engineering_win.txt", {"DroppedBad(CartZone)", "DroppedAll(CartZone)", "Finished()"}, "Your cart won the race!", false},
        // Wheels tightened, then straight on into the rock mid-course: the panel's own text.
        {"engineering_lose.txt", {"DroppedBad(CartZone)", "DroppedAll(CartZone)", "Collided(Rock)"}, "Crash! Try again?", false},
        // The spanner too early: the wheels come off, the swipe does nothing, the rock ends it.
        {"engineering_wheels.txt", {"DroppedBad(CartZone)", "DroppedAll(CartZone)", "Collided(Rock)"}, "Lose Wheels!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome o = Replay(c.script);
        EXPECT_EQ(o.events, c.events);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.wheelsOff, c.wheelsOff);
        EXPECT_EQ(o.steering, !c.wheelsOff);
    }
}

TEST(SoapboxScripts, TheLevelPlaysFromTheMapAndComesBack) {
    struct Case {
        const char* script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // Won: the level closes behind the cover and the map awards the badge.
        {"map_engineering_win.txt",
         {"scene-loaded Scene4", "DroppedBad(CartZone)", "DroppedAll(CartZone)", "Finished()", "scene-unloaded Scene4"}},
        // Lost on a rock, then retried from the result panel: a fresh copy of the level.
        {"map_engineering_lose_retry.txt",
         {"scene-loaded Scene4", "DroppedBad(CartZone)", "DroppedAll(CartZone)", "Collided(Rock)", "scene-unloaded Scene4",
          "scene-loaded Scene4", "scene-unloaded Scene4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PlayerRun run(c.script, "--dev --level 4");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(run.Events({"Scene4"}), c.events) << run.output;
    }
}

}  // namespace
