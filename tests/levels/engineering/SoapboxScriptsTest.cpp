#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "levels/engineering/CartRig.h"
#include "platform/ui/RectTransform.h"

namespace fs = std::filesystem;

namespace {

fs::path Script(const std::string& name) { return fs::path(BT_TEST_DATA) / "scripts" / name; }

// The scene events of a finished trace as "name(args)", with the level's coming and going.
std::vector<std::string> EventsOf(const fs::path& trace, bool withScenes) {
    std::vector<std::string> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string kind = j.value("kind", "");
        if (kind == "scene-event") events.push_back(j.value("name", "") + "(" + j.value("args", "") + ")");
        if (withScenes && (kind == "scene-loaded" || kind == "scene-unloaded") && j.value("name", "") == "Scene4")
            events.push_back(kind + " Scene4");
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
        app::InputScript script;
        EXPECT_TRUE(script.Load(Script(name).string(), err)) << err;
        auto locate = [&rig](const std::string& n, platform::Vec2& at) {
            platform::SceneObject* o = rig.e->Find(n);
            auto* rect = o ? o->GetComponent<platform::RectTransform>() : nullptr;
            if (rect) at = rect->ScreenRect().center();
            return rect != nullptr;
        };
        while (!script.quitRequested() && rig.e->time().time < 60) {
            script.Apply(rig.e->time().time, rig.e->input(), locate);
            rig.Frame();
        }
        EXPECT_TRUE(script.problems().empty()) << script.problems().front();
        auto& ctrl = rig.Get<levels::engineering::Scene4Controller>("SceneScripts");
        out.message = ctrl.endPanel->tmpMessage->text;
        out.wheelsOff = ctrl.crash->goWheelsLeftFront->localPosition().x < -0.55f;
        out.steering = ctrl.moving->canSteer;
    }
    out.events = EventsOf(trace, false);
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
        fs::path dir = fs::temp_directory_path() / ("bt-soapbox-map-" + std::to_string(::getpid()) + "-" + c.script);
        fs::create_directories(dir);
        fs::path trace = dir / "trace.jsonl";
        std::string cmd = std::string(BT_BINARY) + " --headless --dev --level 4 --script " + Script(c.script).string() +
                          " --trace " + trace.string() + " --settings " + (dir / "settings").string() + " 2>&1";
        std::string output;
        int code = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            std::array<char, 4096> buf;
            size_t n;
            while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
            int status = pclose(p);
            if (WIFEXITED(status)) code = WEXITSTATUS(status);
        }
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(EventsOf(trace, true), c.events) << output;
        fs::remove_all(dir);
    }
}

}  // namespace
