#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/archery/ArcheryRig.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TrailEffect.h"
#include "platform/ui/Image.h"

namespace fs = std::filesystem;
using levels::archery::Scene5Controller;
using levels::archery::ShootMode;
using platform::Vec3;

namespace {

const Vec3 kBullseye{-8.6f, Scene5Controller::kBullseyeY, Scene5Controller::kBullseyeZ};
// Up and left of the gold, in the corner of the aim's bounds.
const Vec3 kCorner{-8.6f, 1.59f, 138.89f};

// Pulls the bow through the finger; with `lift` the finger goes up at once (a flick).
// Answers the game time at which the draw began.
double Pull(ArcheryRig& rig, bool lift = true) {
    rig.Pull(150, 10);
    double began = rig.e->time().time;
    if (lift) rig.Up();
    return began;
}

// Puts the aim at `aim` just before the draw that began at `began` ends, once the draw has
// brought it back to its start; answers the time of the release.
double AimAndRelease(ArcheryRig& rig, double began, Vec3 aim) {
    rig.RunUntil([&] { return rig.e->time().time >= began + 0.82; }, 1);
    rig.aim().SetPosition(aim);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.input().shootMode() == ShootMode::Firing; }, 1));
    return rig.e->time().time;
}

// One flick at `aim` once the bow is ready for it.
double Shoot(ArcheryRig& rig, Vec3 aim) {
    EXPECT_TRUE(rig.RunUntil([&] { return rig.input().shootMode() == ShootMode::Ready && !rig.ctl().drawn; }, 3));
    return AimAndRelease(rig, Pull(rig), aim);
}

int FireEvents(const fs::path& trace) {
    int n = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        n += j.is_object() && j.value("kind", "") == "scene-event" && j.value("name", "") == "FireArrow";
    }
    return n;
}

TEST(Scene5Controller, AnArrowHitsWhenItLandsInsideTheBullseyeRadiusAndAnOffsetOfExactlyTheRadiusMisses) {
    struct Case {
        const char* what;
        Vec3 landing;
        bool hit;
    };
    const Case byOffset[] = {
        {"the centre", {0, 0, 0}, true},
        {"exactly the radius up", {0, 0.09f, 0}, false},
        {"exactly the radius across", {0, 0, -0.09f}, false},
        {"just inside", {0, 0.0899f, 0}, true},
        {"just inside on the diagonal", {0, 0.0636f, 0.0636f}, true},
        {"just outside on the diagonal", {0, 0.0637f, 0.0637f}, false},
    };
    for (const Case& c : byOffset) EXPECT_EQ(Scene5Controller::IsHit(c.landing), c.hit) << c.what;

    // From the aim: the bullseye aim lands at the origin; about 0.20 across and 0.18 up is the edge.
    EXPECT_EQ(Scene5Controller::LandingOffset(kBullseye), Vec3(0, 0, 0));
    const Case byAim[] = {
        {"0.2 right", {0, 0.59f, 140.09f}, true},
        {"0.203 right", {0, 0.59f, 140.093f}, false},
        {"0.177 up", {0, 0.767f, 139.89f}, true},
        {"0.179 down", {0, 0.411f, 139.89f}, false},
        {"the corner of the bounds", kCorner, false},
    };
    for (const Case& c : byAim) EXPECT_EQ(Scene5Controller::IsHit(Scene5Controller::LandingOffset(c.landing)), c.hit) << c.what;
}

TEST(Scene5Controller, AShotFliesWithTrailsOnToWhereTheAimStoodThenMarksItsScoreWhileTheNextArrowIsDrawn) {
    struct Case {
        const char* what;
        Vec3 aim;
        bool hit;
    };
    const Case cases[] = {{"on the bullseye", kBullseye, true}, {"at the corner of the bounds", kCorner, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcheryRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& ctl = rig.ctl();
        platform::SceneObject* arrow = ctl.arrows[0];
        auto* streak = arrow->FindChild("Streak")->GetComponent<platform::TrailEffect>();
        platform::Image* mark = ctl.hitTracking[0];
        const platform::Color before = mark->color;
        platform::SceneObject& cam = ctl.camera->object();
        EXPECT_EQ(cam.position(), ctl.startCameraLocation);
        EXPECT_TRUE(ctl.goPullHint->activeSelf());

        double began = Pull(rig);
        EXPECT_TRUE(ctl.drawing());
        EXPECT_FALSE(ctl.goPullHint->activeSelf());
        double fired = AimAndRelease(rig, began, c.aim);
        EXPECT_NEAR(fired - began, 0.9, 0.04);
        EXPECT_EQ(arrow->parent(), ctl.goTarget);
        EXPECT_TRUE(streak->enabled());
        // The camera's 1 s approach is nearly done.
        EXPECT_NEAR(Vec3::Distance(cam.position(), ctl.drawnCameraLocation), 0, 0.02);

        auto until = [&](double t) { rig.RunUntil([&] { return rig.e->time().time >= fired + t; }, 3); };
        until(0.52);
        Vec3 landing = Scene5Controller::LandingOffset(c.aim);
        EXPECT_EQ(arrow->localPosition(), landing);
        EXPECT_NEAR(Vec3::Distance(arrow->position(), ctl.goTarget->TransformPoint(landing)), 0, 1e-4);
        EXPECT_FALSE(streak->enabled());
        EXPECT_EQ(ctl.hitCount(), c.hit ? 1 : 0);
        EXPECT_EQ(mark->color, before);

        until(1.02);
        EXPECT_NEAR(Vec3::Distance(cam.position(), ctl.startCameraLocation), 0, 1e-4);
        EXPECT_EQ(ctl.arrowOnBow(), ctl.arrows[1]);
        EXPECT_TRUE(ctl.arrows[1]->activeSelf());
        EXPECT_EQ(rig.input().shootMode(), ShootMode::Ready);
        EXPECT_FALSE(ctl.drawn);
        EXPECT_EQ(ctl.targetScore->isPlaying(), c.hit);

        EXPECT_EQ(mark->color, c.hit ? ctl.hitColor : ctl.missColor);
        EXPECT_EQ(mark->picture, c.hit ? ctl.hitPicture : ctl.missPicture);

        // The next draw starts at once; the mark goes on growing beside it and then shrinks
        // back, and the aim goes back to its start whatever moved it.
        Pull(rig, false);
        EXPECT_TRUE(ctl.drawing());
        until(1.98);
        EXPECT_NEAR(mark->object().localScale().x, 1.2f, 0.01f);
        EXPECT_EQ(ctl.hitTracking[1]->color, before);
        until(2.2);
        EXPECT_TRUE(ctl.drawn);
        EXPECT_NEAR(rig.aim().position().z, ctl.startTargetPosition.z, 1e-4);
        EXPECT_NEAR(rig.aim().position().y, ctl.startTargetPosition.y, 1e-4);
        until(2.55);
        EXPECT_EQ(mark->object().localScale(), Vec3(1, 1, 1));
        EXPECT_EQ(arrow->localPosition(), landing);
    }
}

TEST(Scene5Controller, OneArrowIsReleasedOnceWhetherTheFingerFlicksOrPullsOnLongAfterTheDraw) {
    struct Case {
        const char* what;
        int pullFrames;  // frames of moving down, 2 px a frame after the first 150 px
        bool liftFirst;  // lifted before the draw ends
    };
    const Case cases[] = {{"a quick flick", 0, true}, {"a long pull", 90, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path trace = fs::temp_directory_path() / ("bt-archery-" + std::to_string(::getpid()) + "-release.jsonl");
        {
            ArcheryRig rig;
            ASSERT_FALSE(rig.load->failed()) << rig.load->error();
            std::string err;
            ASSERT_TRUE(rig.e->trace().Open(trace.string(), &err)) << err;
            Pull(rig, c.liftFirst);
            // Every one of these frames asks for a draw again; the bow is drawn at 0.9 s.
            rig.Glide(rig.finger() + platform::Vec2{0, -2.f * static_cast<float>(c.pullFrames)}, c.pullFrames);
            if (!c.liftFirst) rig.Up();
            rig.Run(3);
            EXPECT_EQ(rig.ctl().arrowsBrought(), 2);
            EXPECT_EQ(rig.ctl().arrowOnBow(), rig.ctl().arrows[1]);
            EXPECT_EQ(rig.ctl().arrows[1]->parent(), rig.Obj("Bow"));
            EXPECT_EQ(rig.ctl().arrows[1]->localPosition(), rig.ctl().arrows[0]->parent() == rig.ctl().goTarget
                                                                ? Vec3(-0.89f, 0.02f, 0)
                                                                : Vec3());
            EXPECT_EQ(rig.input().shootMode(), ShootMode::Ready);
            EXPECT_EQ(rig.ctl().hitTracking[1]->color, rig.ctl().hitTracking[2]->color);
        }
        EXPECT_EQ(FireEvents(trace), 1);
        fs::remove(trace);
    }
}

TEST(Scene5Controller, EveryArrowIsShotAndTheLevelIsWonOnlyWhenAllHitAndEndsOnce) {
    struct Case {
        const char* what;
        std::vector<Vec3> aims;
        bool won;
    };
    const Case cases[] = {
        {"three hits", {kBullseye, kBullseye, kBullseye}, true},
        {"a miss first, then two hits", {kCorner, kBullseye, kBullseye}, false},
        {"two hits, then a miss", {kBullseye, kBullseye, kCorner}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcheryRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        platform::LogCapture log(rig.e->log());
        auto& ctl = rig.ctl();
        auto& panel = rig.panel();
        int hits = 0;
        for (Vec3 aim : c.aims) {
            Shoot(rig, aim);
            hits += Scene5Controller::IsHit(Scene5Controller::LandingOffset(aim));
            EXPECT_EQ(rig.message(), "");
        }
        rig.Run(1.1);
        EXPECT_TRUE(ctl.finished());
        EXPECT_EQ(ctl.hitCount(), hits);
        EXPECT_EQ(rig.input().shootMode(), ShootMode::Firing);
        EXPECT_EQ(rig.message(), c.won ? panel.successText : panel.failText);
        EXPECT_EQ(panel.goRetryButton->activeSelf(), !c.won);
        EXPECT_EQ(panel.particles.at(0)->activeSelf(), c.won);
        EXPECT_EQ(log.Contains("PLAYER LOST"), !c.won);

        // Opened by itself: no game manager and its own light; a win still sends the panel away.
        EXPECT_EQ(ctl.manager, nullptr);
        EXPECT_TRUE(rig.Obj("Sun")->activeInHierarchy());
        rig.Run(4.6);
        EXPECT_NEAR(panel.goPanel->position().y, c.won ? 1900 : 0, c.won ? 0.01 : 1000);

        // Whatever comes afterwards, the verdict is not given again.
        rig.panel().tmpMessage->text.clear();
        for (int i = 0; i < 3; ++i) {
            ctl.SceneEvent("DrawArrow", "");
            rig.Run(1);
            rig.input().ArrowDrawn();
            ctl.SceneEvent("FireArrow", "");
            rig.Run(1);
        }
        rig.Pull(150, 10);
        rig.Up();
        rig.Run(6);
        EXPECT_EQ(rig.message(), "");
        EXPECT_EQ(ctl.hitCount(), hits);
        EXPECT_EQ(ctl.arrowsBrought(), 3);
    }
}

TEST(Scene5Controller, SceneDataThatCannotBePlayedIsRefusedWithTheFieldNamed) {
    // A missing aim marker: the load names the file, the object and the field.
    {
        ArcheryRig rig("NoAim");
        ASSERT_TRUE(rig.load->failed());
        EXPECT_NE(rig.load->error().find("NoAim"), std::string::npos) << rig.load->error();
        EXPECT_NE(rig.load->error().find("SceneScripts"), std::string::npos) << rig.load->error();
        EXPECT_NE(rig.load->error().find("playerTarget"), std::string::npos) << rig.load->error();
    }
    // Fewer marks than arrows, or none of the arrows: said once at start, and no shot is taken.
    struct Case {
        const char* what;
        size_t arrows, marks;
        const char* field;
    };
    const Case cases[] = {{"two marks for three arrows", 3, 2, "hitTracking"}, {"no arrows", 0, 3, "arrows"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcheryRig rig;
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto& shipped = rig.ctl();
        rig.Obj("SceneScripts")->SetActive(false);
        platform::LogCapture log(rig.e->log());
        auto* broken = rig.e->CreateObject("SceneScripts")->AddComponent<Scene5Controller>();
        broken->endPanel = shipped.endPanel;
        broken->camera = shipped.camera;
        broken->arrows.assign(shipped.arrows.begin(), shipped.arrows.begin() + static_cast<long>(c.arrows));
        broken->playerTarget = shipped.playerTarget;
        broken->goTarget = shipped.goTarget;
        broken->swipe = shipped.swipe;
        broken->targetScore = shipped.targetScore;
        broken->hitTracking.assign(shipped.hitTracking.begin(), shipped.hitTracking.begin() + static_cast<long>(c.marks));
        rig.Frame();
        EXPECT_TRUE(log.Contains(std::string("field \"") + c.field + "\"")) << log.Joined();
        EXPECT_TRUE(broken->finished());
        broken->SceneEvent("DrawArrow", "");
        rig.Run(2);
        EXPECT_FALSE(broken->drawn);
        EXPECT_FALSE(broken->drawing());
    }
}

}  // namespace
