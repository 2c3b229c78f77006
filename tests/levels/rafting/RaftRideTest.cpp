/*
 * Runs the rafting level frame by frame and checks how a ride ends: untouched to the finish,
 * stopped by a contact, or refused at load for a bad ride time. The ride and crash tests watch the
 * live objects while the rig exists, then read the trace file it wrote to count the scene events.
 * For that reason the rig sits in an inner block, and whatever is compared afterwards is declared
 * outside it. The crash test also hangs a ContactClock on the raft, so the delay before the lost
 * panel can be measured from physics time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "levels/rafting/RaftRig.h"
#include "platform/core/Collision.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/RectTransform.h"

namespace fs = std::filesystem;
using platform::Vec2;
using platform::Vec3;

namespace {

// The process id and the running test's name keep test processes that run side by side off each
// other's files. Two calls with the same word in one test give the same path, so each pass of a
// loop removes its file before the next.
fs::path TempPath(const std::string& what) {
    return fs::temp_directory_path() / ("bt-raft-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what);
}

struct SceneEvent {
    std::string name, args;
    long frame;
};

// The scene events of a trace file (the engine that wrote it must be gone, so it is complete).
std::vector<SceneEvent> SceneEvents(const fs::path& trace) {
    std::vector<SceneEvent> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that does not parse gives a discarded value, which is
        // not an object, so the check below skips it.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == "scene-event")
            out.push_back({j.value("name", ""), j.value("args", ""), j.value("frame", -1L)});
    }
    return out;
}

std::vector<SceneEvent> Named(const std::vector<SceneEvent>& all, const std::string& name) {
    std::vector<SceneEvent> out;
    for (auto& e : all)
        if (e.name == name) out.push_back(e);
    return out;
}

// Notes, on the raft, the physics time and the other side's tag of every contact that begins.
struct ContactClock : platform::Component {
    std::vector<double> times;
    std::vector<std::string> tags;
    void OnCollisionBegin(const platform::Collision& c) override {
        times.push_back(Now());
        // A contact without another object is noted as "?", which differs from each tag the crash
        // test uses, the empty one included.
        tags.push_back(c.other ? c.other->tag() : "?");
    }
};

TEST(RaftRide, ARideWithNoContactFinishesOnceAtTheEndAndTheWonPanelShowsThenLeaves) {
    fs::path trace = TempPath("trace.jsonl");
    long finishFrame = -1;
    {
        RaftRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        std::string err;
        ASSERT_TRUE(rig.e->trace().Open(trace.string(), &err)) << err;
        auto& track = rig.track();
        auto& panel = rig.panel();

        while (track.moving && rig.e->time().time < 12) rig.Frame();
        // The loop also gives up at 12 s, so a ride that never ends fails here instead of hanging.
        ASSERT_FALSE(track.moving);
        // The count has already moved on when Frame() returns, so the frame that just ran, the one
        // the trace records, is one less.
        finishFrame = rig.e->time().frameCount - 1;
        // 40 units in 10 s: the ride ends at the first physics step past 10 s.
        EXPECT_NEAR(rig.e->time().fixedTime - track.startTime, 10.0, 0.021);
        // An exact match: the last step must put the raft on the end position, not a fraction of a
        // step past it.
        EXPECT_EQ(rig.raft().position().x, track.endPositionX);
        for (platform::ParticleEffect* p : track.trails) EXPECT_FALSE(p->isEmitting());
        EXPECT_EQ(rig.message(), panel.successText);
        EXPECT_FALSE(panel.goRetryButton->activeSelf());
        EXPECT_TRUE(rig.Obj("Party")->activeSelf());

        // Opened by itself: no game manager, its own light on; 4 s later the panel slides away.
        EXPECT_EQ(rig.Obj("SceneScripts")->GetComponent<levels::rafting::Scene3Controller>()->manager, nullptr);
        EXPECT_TRUE(rig.Obj("Sun")->activeInHierarchy());
        // 3.5 s is still inside the 4 s wait, so the panel is in view; 1.2 s more makes 4.7 s, by
        // when it has slid up to 1900. It stays active there, so only its position tells that it
        // has left.
        rig.Run(3.5);
        EXPECT_TRUE(panel.goPanel->activeInHierarchy());
        EXPECT_LT(panel.goPanel->position().y, 1000);
        rig.Run(1.2);
        EXPECT_NEAR(panel.goPanel->position().y, 1900, 0.01);
        EXPECT_TRUE(panel.goPanel->activeInHierarchy());
        EXPECT_EQ(rig.e->sceneCount(), 1u);
        // Five more seconds give a second finish the chance to show up in the trace, where exactly
        // one is expected.
        rig.Run(5);
        EXPECT_EQ(rig.raft().position().x, track.endPositionX);
    }
    auto events = SceneEvents(trace);
    fs::remove(trace);
    auto finished = Named(events, "Finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].frame, finishFrame);
    EXPECT_TRUE(Named(events, "Collided").empty());
}

TEST(RaftCrash, EveryContactWhateverItsTagStopsTheRaftAndAsksForTheLostPanelTwoSecondsLater) {
    const std::string tags[] = {"Rock", "Bank", "Log", "Untagged", ""};
    for (const std::string& tag : tags) {
        SCOPED_TRACE("tag \"" + tag + "\"");
        fs::path trace = TempPath("trace.jsonl");
        std::vector<double> contacts, asked;
        {
            RaftRig rig;
            ASSERT_FALSE(rig.load->failed()) << rig.load->error();
            std::string err;
            ASSERT_TRUE(rig.e->trace().Open(trace.string(), &err)) << err;
            platform::SceneObject* block = rig.Obj("Block");
            block->SetTag(tag);
            const Vec3 inTheWay{-6, 0.2f, 0};
            block->SetPosition(inTheWay);
            auto* clock = rig.raft().AddComponent<ContactClock>();
            auto* splash = rig.Obj("Raft/Splash")->GetComponent<platform::ParticleEffect>();
            bool splashed = false;
            Vec3 stoppedAt;
            bool movedAway = false, movedBack = false;
            double awayAt = 0;

            while (rig.e->time().time < 7) {
                // Taken before Frame() moves the clock on, so an ask noticed afterwards is stamped
                // with the time of the frame that made it.
                double frameTime = rig.e->time().time;
                size_t seen = clock->times.size();
                rig.Frame();
                // Only the first contact sets this, so the later comparison also proves that the
                // second one did not shift the raft.
                if (clock->times.size() > seen && seen == 0) stoppedAt = rig.raft().position();
                // Latched, because particles may have died out again by the end of the loop.
                splashed = splashed || !splash->particles().empty();
                if (rig.message() == rig.panel().failText) {
                    asked.push_back(frameTime);
                    rig.panel().tmpMessage->text.clear();  // so that the next ask shows
                }
                // Part the block from the stopped raft for a moment and put it back: a second contact.
                if (!clock->times.empty() && !movedAway && frameTime > clock->times[0] + 0.7) {
                    // Moving at 0.7 s and returning about 0.1 s later puts the second contact
                    // roughly 0.8 s after the first, while the first 2 s wait is still running.
                    // The asks then come at about 2 s and 2.8 s, which shows that neither wait
                    // cancels the other.
                    block->SetPosition(inTheWay + Vec3{0, 0, 30});
                    movedAway = true;
                    awayAt = frameTime;
                } else if (movedAway && !movedBack && frameTime > awayAt + 0.1) {
                    block->SetPosition(inTheWay);
                    movedBack = true;
                }
            }
            contacts = clock->times;
            ASSERT_EQ(contacts.size(), 2u);
            for (auto& t : clock->tags) EXPECT_EQ(t, tag);
            // The raft stayed where the first contact stopped it, and broke up.
            EXPECT_EQ(rig.raft().position(), stoppedAt);
            EXPECT_LT(stoppedAt.x, -3);
            EXPECT_NEAR(rig.Obj("Raft/LogLeft2")->localPosition().x, -4.75f, 1e-3);
            EXPECT_NEAR(rig.Obj("Raft/LogRight2")->localPosition().x, 3.75f, 1e-3);
            EXPECT_NEAR(rig.Obj("Raft/LogMiddle")->localPosition().z, -2.5f, 1e-3);
            EXPECT_NEAR(rig.Obj("Raft/Sail")->localPosition().y, 0.3f, 1e-3);
            // 270 is a quarter turn backwards, -90 degrees, as an angle counted from 0 to 360.
            EXPECT_NEAR(rig.Obj("Raft/Sail")->localEulerAngles().x, 270, 0.05);
            EXPECT_TRUE(splashed);
            EXPECT_TRUE(rig.panel().goRetryButton->activeSelf());
        }
        // Each contact asks for the lost panel once, at the first frame 2 s after it.
        ASSERT_EQ(asked.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            // The small allowance is for rounding. A contact at 1.5 s must be answered no earlier
            // than 3.5 s and less than one frame after that.
            EXPECT_GE(asked[i], contacts[i] + 2 - 1e-4) << i;
            EXPECT_LT(asked[i], contacts[i] + 2 + RaftRig::kDt) << i;
        }
        auto events = SceneEvents(trace);
        fs::remove(trace);
        auto collided = Named(events, "Collided");
        ASSERT_EQ(collided.size(), 2u);
        for (auto& c : collided) EXPECT_EQ(c.args, tag);
        EXPECT_TRUE(Named(events, "Finished").empty());
    }
}

TEST(RaftCrash, OpenedByItselfTheRetryButtonOnlyHidesTheLostPanel) {
    RaftRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    rig.Obj("Block")->SetPosition({-6, 0.2f, 0});
    rig.Run(6.5);
    auto& panel = rig.panel();
    ASSERT_EQ(rig.message(), panel.failText);
    ASSERT_TRUE(panel.goPanel->activeInHierarchy());
    ASSERT_TRUE(panel.goRetryButton->activeInHierarchy());
    platform::Scene* scene = rig.e->activeScene();

    // The press goes through touch input at the button's centre, with a frame between down and up
    // so that both are seen.
    Vec2 button = panel.goRetryButton->GetComponent<platform::RectTransform>()->ScreenRect().center();
    rig.e->input().FingerDown(0, button);
    rig.Frame();
    rig.e->input().FingerUp(0, button);
    rig.Run(2);
    EXPECT_FALSE(panel.goPanel->activeSelf());
    // No game manager, so nothing reloads: the same scene, the raft still broken on the block.
    EXPECT_EQ(rig.e->sceneCount(), 1u);
    EXPECT_EQ(rig.e->activeScene(), scene);
    EXPECT_FALSE(rig.track().moving);
}

TEST(RaftSceneData, ARideTimeThatIsNotPositiveIsRefusedWhenTheSceneLoads) {
    std::ifstream in(RaftRig::DataDir() / "RaftStream.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string stream = ss.str();
    for (const char* seconds : {"0", "-3"}) {
        SCOPED_TRACE(seconds);
        fs::path dir = TempPath("scenes");
        fs::create_directories(dir);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the rig loads it. The pattern must match the text in RaftStream.json
        // exactly; otherwise nothing is replaced, the scene loads and the test fails.
        std::ofstream(dir / "BadRide.json")
            << std::regex_replace(stream, std::regex(R"("speedSeconds": 10)"), std::string(R"("speedSeconds": )") + seconds);
        RaftRig rig("BadRide", dir);
        EXPECT_TRUE(rig.load->failed());
        const std::string& msg = rig.load->error();
        // The error has to lead to the mistake: the file, the object, its component and the field.
        for (const char* part : {"BadRide.json", "RaftRide", "MoveTrack", "speedSeconds"})
            EXPECT_NE(msg.find(part), std::string::npos) << part << " missing from: " << msg;
        fs::remove_all(dir);
    }
}

}  // namespace
