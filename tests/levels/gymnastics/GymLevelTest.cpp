#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "levels/gymnastics/GymRig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/services/Log.h"
#include "platform/ui/Text.h"

namespace fs = std::filesystem;
using platform::Vec3;
using Mode = levels::gymnastics::PlayStackingAnimationAction;

namespace {

TEST(GymNeedle, FrozenThroughTheIntroThenSwingsTwoDegreesAFrameAndTurnsExactlyAtTheEnds) {
    GymRig rig;
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    auto& ctl = rig.ctl();
    // Taps during the 8 s of camera sweep and panel opening are ignored.
    while (rig.now() < 7.95) {
        rig.Tap();
        rig.Frame();
    }
    EXPECT_EQ(ctl.scoutsLaunched(), 0);
    EXPECT_EQ(ctl.needle(), 40);
    EXPECT_FALSE(rig.runner(0).started());
    ASSERT_TRUE(rig.RunUntil([&] { return !ctl.needleStopped(); }, 0.2));
    EXPECT_NEAR(rig.now(), 8.0, 0.02);

    // An end is reached on one frame and, as the step past it is cut back, held on the next.
    std::vector<float> seen, expected;
    for (float a = 38; a >= -40; a -= 2) expected.push_back(a);
    for (float a = -40; a <= 40; a += 2) expected.push_back(a);
    expected.push_back(40);
    expected.push_back(38);
    for (size_t i = 0; i < expected.size(); ++i) {
        rig.Frame();
        seen.push_back(ctl.needle());
        ASSERT_NEAR(ctl.arrow->object().eulerAngles().z, ctl.needle() < 0 ? ctl.needle() + 360 : ctl.needle(), 1e-3f);
    }
    EXPECT_EQ(seen, expected);
}

TEST(GymNeedle, ATapFreezesItAndGivesFortyMinusTheAngle) {
    struct Case {
        int height;
        bool good;
    };
    // The first scout's window is 14 to 30; the needle's ends give 0 and 80.
    const Case cases[] = {{0, false}, {12, false}, {14, true}, {30, true}, {32, false}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GymRig rig;
        auto& ctl = rig.ctl();
        ASSERT_TRUE(rig.TapAtHeight(c.height));
        EXPECT_TRUE(ctl.needleStopped());
        EXPECT_EQ(rig.runner(0).jumpHeight(), c.height);
        EXPECT_EQ(rig.runner(0).willFlail(), !c.good);
        EXPECT_FALSE(ctl.partReadyPlayer->object().activeSelf());
        const float angle = ctl.needle();
        rig.Run(1.1);
        EXPECT_EQ(ctl.needle(), angle) << "frozen while the scout runs";
        EXPECT_FLOAT_EQ(ctl.controls->object().localScale().x, 0) << "the panel closes";
        ASSERT_TRUE(rig.RunUntil([&] { return rig.runner(0).finished(); }, 10));
        EXPECT_TRUE(ctl.partPlayerLanded->isPlaying()) << "the first landing pops, good or not";
    }
}

// The windows of the second and third scouts at their edges, after good runs below them.
TEST(GymLevel, EachPlaceInTheStackHasItsOwnGoodZone) {
    struct Case {
        std::vector<int> before;
        int height;
        bool good;
    };
    const Case cases[] = {{{22}, 30, false}, {{22}, 32, true}, {{22}, 48, true}, {{22}, 50, false},
                          {{22, 40}, 48, false}, {{22, 40}, 50, true}, {{22, 40}, 64, true}, {{22, 40}, 66, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scout " << c.before.size() << " at " << c.height);
        GymRig rig;
        for (int h : c.before) ASSERT_TRUE(rig.PlayScout(h));
        const int i = static_cast<int>(c.before.size());
        EXPECT_EQ(rig.ctl().arrowBackground->picture, i == 1 ? rig.ctl().touchMid : rig.ctl().touchHigh);
        rig.ctl().partPlayerLanded->Stop();
        ASSERT_TRUE(rig.PlayScout(c.height));
        EXPECT_FALSE(rig.ctl().partPlayerLanded->isPlaying()) << "only the first landing pops";
        EXPECT_EQ(rig.ragdoll(i).limp(), !c.good);
        EXPECT_EQ(rig.panel().goPanel->activeSelf() || rig.ctl().ended(), !c.good || i == 2);
        if (c.good) {
            EXPECT_NEAR(rig.ctl().scout(i)->position().y,
                        rig.ctl().movePoints[4]->position().y + i * rig.runner(i).height(), 1e-4f);
        }
    }
}

// The needle is free again the moment a scout lands well, and the panel's opening frees it a
// second time a second later; a tap in between launches the next scout, which must not be
// launched again, however long the finger stays down.
TEST(GymLevel, EachScoutIsLaunchedOnceEvenWhenTheTapComesDuringThePanelsOpening) {
    for (double tapAfter : {0.0, 0.5, 0.95}) {
        SCOPED_TRACE(tapAfter);
        GymRig rig;
        auto& ctl = rig.ctl();
        ASSERT_TRUE(rig.PlayScout(22));
        ASSERT_FALSE(ctl.needleStopped());
        rig.Run(tapAfter);
        platform::LogCapture log(rig.e->log());
        // A held finger: "Tap" on every frame, through the panel's opening and the whole run.
        for (int f = 0; f < 240; ++f) {
            rig.Tap();
            rig.Frame();
            if (rig.runner(1).started() && !rig.runner(1).finished()) {
                EXPECT_TRUE(ctl.needleStopped()) << f;
            }
        }
        int starts = 0;
        for (const std::string& l : log.lines())
            if (std::regex_match(l, std::regex(R"(\d : \d+ : [0-9.]+)"))) ++starts;
        EXPECT_EQ(starts, 1) << log.Joined();
        EXPECT_EQ(ctl.scoutsLaunched(), 2);
        EXPECT_TRUE(rig.runner(1).finished());
        EXPECT_FLOAT_EQ(ctl.controls->object().localScale().x, rig.runner(1).willFlail() || ctl.ended() ? 0.f : 1.f);
    }
}

TEST(GymLevel, ABadJumpGoesLimpTheStackFallsAndTheLevelIsLost) {
    GymRig rig;
    auto& ctl = rig.ctl();
    ASSERT_TRUE(rig.PlayScout(22));
    ASSERT_TRUE(rig.TapAtHeight(24));  // the middle scout needs 31 to 48
    auto& second = rig.runner(1);
    ASSERT_TRUE(second.willFlail());
    // Where each joint's anchor sits in its parent limb, as laid out.
    std::map<platform::Joint*, Vec3> anchorInParent;
    for (int s = 0; s < 2; ++s)
        for (auto* j : ctl.scout(s)->GetComponentsInChildren<platform::Joint>())
            anchorInParent[j] = j->connectedBody->object().InverseTransformPoint(j->object().TransformPoint(j->anchor));
    ASSERT_EQ(anchorInParent.size(), 20u);
    // Limp in the last stretch of the flight, before the landing.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ragdoll(1).limp(); }, 10));
    EXPECT_EQ(second.PlayerState, Mode::Jumping);
    EXPECT_GT(second.progress(), 0.95f);
    EXPECT_FALSE(second.willFlail()) << "the flag is cleared once it went limp";
    platform::SceneObject* limp = ctl.scout(1);
    EXPECT_FALSE(second.anim->enabled());
    EXPECT_FALSE(second.anim->hasAvatar());
    EXPECT_FALSE(limp->GetComponent<platform::BoxCollider>()->enabled());
    std::vector<platform::RigidBody*> limbs;
    for (auto* c : limp->GetComponentsInChildren<platform::Collider>()) {
        if (c->objectPtr() == limp) continue;
        EXPECT_FALSE(c->isTrigger) << c->object().name();
        limbs.push_back(c->attachedBody());
        EXPECT_FALSE(limbs.back()->isKinematic);
        EXPECT_TRUE(limbs.back()->useGravity);
    }
    ASSERT_EQ(limbs.size(), 11u);

    ASSERT_TRUE(rig.RunUntil([&] { return second.finished(); }, 3));
    EXPECT_TRUE(ctl.ended());
    EXPECT_EQ(rig.panel().tmpMessage->text, rig.panel().failText);
    EXPECT_TRUE(ctl.needleStopped());
    EXPECT_EQ(ctl.scoutsMade(), 2) << "no further scout";

    // The falling scout brings the one below down with it; the limbs come to rest on the
    // field near the mat, held together at their joints.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ragdoll(0).limp(); }, 2));
    rig.Run(5);
    const Vec3 mat = ctl.movePoints[4]->position();
    for (int s = 0; s < 2; ++s) {
        for (auto* j : ctl.scout(s)->GetComponentsInChildren<platform::Joint>()) {
            Vec3 held = j->connectedBody->object().TransformPoint(anchorInParent[j]);
            EXPECT_LT(Vec3::Distance(j->object().TransformPoint(j->anchor), held), 0.08f) << j->object().name();
        }
        for (auto* rb : ctl.scout(s)->GetComponentsInChildren<platform::RigidBody>()) {
            if (&rb->object() == ctl.scout(s)) continue;
            Vec3 p = rb->object().position();
            EXPECT_GT(p.y, -0.05f) << rb->object().name();
            EXPECT_LT(p.y, 2.0f) << rb->object().name();
            EXPECT_LT(Vec3::Distance({p.x, 0, p.z}, {mat.x, 0, mat.z}), 6.f) << rb->object().name();
            EXPECT_LT(rb->velocity().Length(), 0.5f) << rb->object().name();
        }
    }
    // Taps on the lost level change nothing.
    for (int f = 0; f < 60; ++f) {
        rig.Tap();
        rig.Frame();
    }
    EXPECT_EQ(ctl.scoutsLaunched(), 2);
}

TEST(GymLevel, ThreeGoodLandingsWinOnceAndTheLevelRunsWithoutTheMap) {
    GymRig rig;
    auto& ctl = rig.ctl();
    EXPECT_EQ(ctl.manager, nullptr);
    ASSERT_NE(ctl.standaloneLight, nullptr);
    EXPECT_TRUE(ctl.standaloneLight->object().activeSelf());
    for (int h : {22, 40, 58}) ASSERT_TRUE(rig.PlayScout(h));
    EXPECT_TRUE(ctl.ended());
    EXPECT_EQ(rig.panel().tmpMessage->text, rig.panel().successText);
    // Later results, as a repeating sender would bring them, change nothing: one win, and no
    // fourth scout.
    for (const char* r : {"Good", "Failed", "Good"}) {
        EXPECT_TRUE(ctl.SceneEvent("CompletedRun", r));
        EXPECT_EQ(rig.panel().tmpMessage->text, rig.panel().successText) << r;
    }
    EXPECT_EQ(ctl.scoutsMade(), 3);
    rig.Run(4.6);
    EXPECT_NEAR(rig.panel().goPanel->position().y, 1900, 60) << "sent away 4 s after the win";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.ragdoll(i).limp());
    // Any other event is answered and ignored.
    EXPECT_TRUE(ctl.SceneEvent("tap", ""));
}

// A falling body tagged "Player" (a limp scout's limb) on a scout whose run was started brings
// every scout down, the waiting one too; on a scout that has not run it does nothing.
TEST(GymLevel, AStartedScoutHitByALimbCollapsesTheWholeStack) {
    GymRig rig;
    auto& ctl = rig.ctl();
    ASSERT_TRUE(rig.PlayScout(22));
    ASSERT_EQ(ctl.scoutsMade(), 2);
    auto drop = [&](platform::SceneObject* on, const char* tag) {
        platform::SceneObject* crate = rig.e->CreateObject("Crate");
        crate->SetTag(tag);
        crate->SetPosition(on->position() + Vec3{0, 4.5f, 0});
        crate->AddComponent<platform::RigidBody>();
        crate->AddComponent<platform::BoxCollider>();
        rig.Run(1.5);
        return crate;
    };
    drop(ctl.scout(1), "Player");
    EXPECT_FALSE(rig.ragdoll(1).limp()) << "the waiting scout has not run";
    rig.e->Destroy(drop(ctl.scout(0), "Untagged"));
    EXPECT_FALSE(rig.ragdoll(0).limp()) << "only limbs bring the stack down";
    drop(ctl.scout(0), "Player");
    EXPECT_TRUE(rig.ragdoll(0).limp());
    EXPECT_TRUE(rig.ragdoll(1).limp());
}

// A copy of the shipped level with one change, in a folder of its own.
std::shared_ptr<platform::SceneLoad> LoadEdited(std::unique_ptr<platform::Engine>& e, platform::LogCapture*& log,
                                                const std::string& from, const std::string& to, const fs::path& dir) {
    std::ifstream in(fs::path(BADGETRAIL_ASSETS) / "scenes" / "Scene6.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    fs::create_directories(dir);
    std::ofstream(dir / "Scene6Edited.json") << text;
    platform::EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    cfg.extraSceneDirs = {dir};
    e = std::make_unique<platform::Engine>(cfg);
    e->log().SetEcho(false);
    log = new platform::LogCapture(e->log());
    app::RegisterAllComponents(e->registry());
    app::AddSystems(*e);
    auto load = e->LoadSceneAdditive("Scene6Edited");
    e->Frame(GymRig::kDt);
    return load;
}

TEST(GymLevel, SceneDataErrorsAreNamedNotCrashedOn) {
    fs::path dir = fs::temp_directory_path() / ("bt-gym-" + std::to_string(::getpid()));
    {
        // A required reference left out: the load is refused, naming file, object and field.
        std::unique_ptr<platform::Engine> e;
        platform::LogCapture* log = nullptr;
        auto load = LoadEdited(e, log, R"("templatePlayer": "Scout",)", "", dir);
        EXPECT_TRUE(load->failed());
        EXPECT_NE(load->error().find("Scene6Edited.json"), std::string::npos) << load->error();
        EXPECT_NE(load->error().find("SceneScripts"), std::string::npos) << load->error();
        EXPECT_NE(load->error().find("templatePlayer"), std::string::npos) << load->error();
        delete log;
    }
    {
        // A path one waypoint short: said once, no scout made, taps do nothing.
        std::unique_ptr<platform::Engine> e;
        platform::LogCapture* log = nullptr;
        auto load = LoadEdited(e, log, R"(, "Path/P4"])", "]", dir);
        ASSERT_FALSE(load->failed()) << load->error();
        e->SetActiveScene(load->scene());
        e->RunFor(9);
        auto* ctl = e->Find("SceneScripts")->GetComponent<levels::gymnastics::Scene6Controller>();
        EXPECT_TRUE(log->Contains("Scene6Controller.movePoints")) << log->Joined();
        EXPECT_EQ(ctl->scoutsMade(), 0);
        EXPECT_TRUE(ctl->SceneEvent("Tap", ""));
        EXPECT_EQ(ctl->scoutsLaunched(), 0);
        delete log;
    }
    fs::remove_all(dir);
}

}  // namespace
