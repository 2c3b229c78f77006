// The Wilderness Survival level as shipped (assets/scenes/Scene1.json), played with a finger:
// the fire built by dragging pieces onto the ring, then lit by swiping the drill.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels/decor/SpinnerY.h"
#include "levels/survival/FireRig.h"
#include "levels/survival/Scene1Controller.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/RectTransform.h"

using platform::Vec2;

namespace {

class Scene1 : public testing::Test {
protected:
    FireRig rig{"Scene1"};
    levels::survival::Scene1Controller& level() const {
        return *rig.Obj("SceneScripts")->GetComponent<levels::survival::Scene1Controller>();
    }
    levels::decor::SpinnerY& stick() const { return *level().spinStick; }
    platform::ParticleEffect& smoke() const { return *rig.Obj("FirePlace/Smoke")->GetComponent<platform::ParticleEffect>(); }
    void BuildGoodFire() {
        for (const char* piece : {"Tinder", "Kindling", "Logs"}) rig.DragToZone(piece);
    }
    void ExpectBuilding() const {
        EXPECT_TRUE(rig.Active("Build"));
        EXPECT_FALSE(rig.Active("Swipe"));
    }
};

TEST_F(Scene1, OpenedByItselfItStartsBuildingWithItsOwnLightAndNoGameManager) {
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    rig.Run(0.5);
    EXPECT_EQ(level().manager, nullptr);
    EXPECT_TRUE(rig.Active("Sun"));
    ExpectBuilding();
    for (const char* hidden : {"FirePlace/Smoke", "FirePlace/Fire", "FirePlace/FailFire", "FirePlace/FailSmoke", "Camp/BurntTent"})
        EXPECT_FALSE(rig.Active(hidden)) << hidden;
    EXPECT_TRUE(rig.Active("Camp/Tent"));
    EXPECT_FALSE(stick().IsSpinning) << "the stick waits for the first swipe";
    // The zone lies over the fire ring, above the tray.
    const Vec2 zone = rig.Centre("Build/DropZone");
    EXPECT_GT(zone.y, rig.Centre("Build/Tray").y + 150);
    EXPECT_NEAR(zone.x, 640, 2);
}

TEST_F(Scene1, AGoodFireLitBySwipesWinsAfterPiecesOutOfTurnAndTheStoneSlideBack) {
    rig.Run(0.2);
    // Logs before tinder, and a stone, come back to the tray; nothing is spoiled.
    const Vec2 logsHome = rig.Centre("Build/Tray/Logs");
    rig.DragToZone("Logs");
    rig.DragToZone("Stone");
    EXPECT_TRUE(rig.Active("Build/Tray/Logs"));
    EXPECT_TRUE(rig.Active("Build/Tray/Stone"));
    EXPECT_NEAR((rig.Centre("Build/Tray/Logs") - logsHome).Length(), 0, 0.5f);
    EXPECT_FALSE(rig.Active("FirePlace/PlacedLogs"));
    EXPECT_FALSE(level().wasBadDropped);

    rig.DragToZone("Tinder");
    EXPECT_FALSE(rig.Active("Build/Tray/Tinder"));
    EXPECT_TRUE(rig.Active("FirePlace/PlacedTinder"));
    rig.DragToZone("Kindling");
    ExpectBuilding();
    rig.DragToZone("Logs");
    EXPECT_TRUE(rig.Active("FirePlace/PlacedLogs"));
    EXPECT_FALSE(rig.Active("Build"));
    EXPECT_TRUE(rig.Active("Swipe"));

    // The first counted swipe brings the smoke and spins the stick.
    rig.Swipes(1, false);
    EXPECT_TRUE(rig.Active("FirePlace/Smoke"));
    EXPECT_TRUE(stick().IsSpinning);
    rig.e->input().FingerUp(0, {0, 0});
    rig.Frame();
    // That release cancelled the run of one; the new stroke's first swipe goes on the same way.
    rig.Swipes(7);
    EXPECT_TRUE(level().ending());
    EXPECT_TRUE(rig.Active("FirePlace/Fire"));
    EXPECT_FALSE(rig.Active("Swipe/Drill/Stick")) << "the used stick is hidden";
    EXPECT_FALSE(rig.Active("Swipe"));
    EXPECT_FALSE(smoke().isEmitting());
    EXPECT_FALSE(rig.Active("FirePlace/FailFire"));
    const double lit = rig.now();
    rig.Run(1.0);
    EXPECT_EQ(rig.message(), rig.panel().successText);
    EXPECT_TRUE(rig.Active("Celebrate/Left"));
    EXPECT_TRUE(rig.Active("Result/Panel"));
    rig.Run(lit + 4.6 - rig.now());
    EXPECT_NEAR(rig.Obj("Result/Panel")->position().y, 1900, 0.01);
    EXPECT_FALSE(rig.Active("FirePlace/Smoke")) << "the drill smoke is gone 2 s after the fire lit";
    EXPECT_TRUE(rig.Active("Camp/Tent"));
}

TEST_F(Scene1, ABadPieceTheFirePlaceTakesSpoilsTheFireWhenItIsLit) {
    struct Case {
        const char* piece;
        int after;  // good pieces placed before it
    };
    for (const Case c : {Case{"Bottle", 0}, Case{"WetLeaves", 2}}) {
        SCOPED_TRACE(c.piece);
        FireRig r("Scene1");
        auto& lvl = *r.Obj("SceneScripts")->GetComponent<levels::survival::Scene1Controller>();
        r.Run(0.2);
        const char* good[] = {"Tinder", "Kindling", "Logs"};
        for (int i = 0; i < 3; ++i) {
            if (i == c.after) r.DragToZone(c.piece);
            r.DragToZone(good[i]);
        }
        EXPECT_FALSE(r.Active(std::string("Build/Tray/") + c.piece)) << "taken like a good piece";
        EXPECT_TRUE(r.Active(std::string("FirePlace/Placed") + c.piece));
        EXPECT_TRUE(lvl.wasBadDropped);
        ASSERT_TRUE(r.Active("Swipe"));
        r.Swipes(7, false, [&] { return lvl.ending(); });
        ASSERT_TRUE(lvl.ending());
        const double lit = r.now() - FireRig::kDt;  // the frame that lit it has run
        EXPECT_TRUE(r.Active("FirePlace/Fire"));
        EXPECT_TRUE(r.Active("FirePlace/FailFire"));
        EXPECT_TRUE(r.Active("FirePlace/FailSmoke"));
        EXPECT_FALSE(r.Active("Camp/BurntTent"));
        r.Run(lit + 0.28 - r.now());
        EXPECT_FLOAT_EQ(r.Obj("Camp/Tent")->localScale().x, 0.9f);
        r.Run(0.3);
        EXPECT_NEAR(r.Obj("Camp/Tent")->localScale().x, 0, 1e-4);
        EXPECT_TRUE(r.Active("Camp/BurntTent"));
        r.Run(lit + 4.25 - r.now());
        EXPECT_FALSE(r.Active("Result/Panel/TextPart/Retry"));
        EXPECT_NE(r.message(), r.panel().failText);
        r.Run(1.2);
        EXPECT_EQ(r.message(), r.panel().failText);
        EXPECT_TRUE(r.Active("Result/Panel/TextPart/Retry"));
        EXPECT_FALSE(r.Active("Celebrate/Left"));
        r.panel().RetryLevelClicked();  // nothing to reload without the map
        r.Run(0.5);
        EXPECT_EQ(r.e->sceneCount(), 1u);
    }
}

TEST_F(Scene1, ARunGivenUpTooEarlyLetsTheSmokeDieThenAFullRunLightsTheFire) {
    rig.Run(0.2);
    BuildGoodFire();
    rig.Swipes(2);  // fewer than the five the level asks for
    EXPECT_FALSE(stick().IsSpinning);
    EXPECT_FALSE(smoke().isEmitting()) << "the smoke stops at the cancel";
    EXPECT_TRUE(rig.Active("FirePlace/Smoke"));
    rig.Run(2.1);
    EXPECT_FALSE(rig.Active("FirePlace/Smoke"));
    EXPECT_TRUE(rig.Active("Swipe"));
    EXPECT_FALSE(rig.Active("FirePlace/Fire"));
    rig.Swipes(1, false);
    EXPECT_TRUE(rig.Active("FirePlace/Smoke"));
    EXPECT_TRUE(smoke().isEmitting()) << "ready to smoke again after it was put away";
    rig.e->input().FingerUp(0, {0, 0});
    rig.Frame();
    rig.Swipes(7);
    EXPECT_TRUE(rig.Active("FirePlace/Fire"));
    rig.Run(1.5);
    EXPECT_EQ(rig.message(), rig.panel().successText);
}

TEST_F(Scene1, ARepeatedCompletionOrLateEventsDoNotChangeTheEnding) {
    rig.Run(0.2);
    level().SceneEvent("DroppedAll", "DropZone");
    for (int i = 0; i < 3; ++i) level().SceneEvent("SwipesCompleted", "");
    // Too late to spoil the fire, or to bring the drill smoke back.
    level().SceneEvent("DroppedBad", "DropZone");
    level().SceneEvent("SwipesStarted", "");
    EXPECT_FALSE(level().wasBadDropped);
    EXPECT_FALSE(rig.Active("FirePlace/Smoke") && smoke().isEmitting());
    // Names differ from the level's only by case: ignored, yet answered.
    EXPECT_TRUE(level().SceneEvent("swipescompleted", ""));
    rig.Run(5);
    EXPECT_EQ(rig.message(), rig.panel().successText);
    EXPECT_FALSE(rig.Active("FirePlace/FailFire"));
}

}  // namespace

namespace {

TEST_F(Scene1, ARunResumedWithinTwoSecondsOfACancelLosesItsSmokeAtTheMarkUntilTheNextSwipe) {
    rig.Run(0.2);
    BuildGoodFire();
    rig.Swipes(2);
    const double cancelled = rig.now() - FireRig::kDt;
    // Swiping again at once, one swipe short of lighting: the first cancel's sequence still
    // puts the smoke away at its 2 s mark.
    rig.Swipes(5, false, [&] { return rig.now() > cancelled + 1.0; });
    ASSERT_TRUE(rig.Active("FirePlace/Smoke"));
    while (rig.now() < cancelled + 2.0 + FireRig::kDt) rig.Frame();
    EXPECT_FALSE(rig.Active("FirePlace/Smoke"));
    EXPECT_TRUE(stick().IsSpinning);
    rig.e->input().FingerUp(0, {0, 0});  // five kept: a release cancels only a shorter run
    rig.Frame();
    rig.Swipes(2, false, [&] { return rig.Active("FirePlace/Smoke"); });
    EXPECT_TRUE(rig.Active("FirePlace/Smoke")) << "back with the next counted swipe";
}

TEST_F(Scene1, ALossWithNothingToShrinkOrShowStillShowsTheFailingFireAndThePanelAt4_3s) {
    rig.Run(0.2);
    level().goFireFail.clear();
    level().goTentFail.clear();
    level().SceneEvent("DroppedBad", "DropZone");
    level().SceneEvent("DroppedAll", "DropZone");
    level().SceneEvent("SwipesCompleted", "");
    EXPECT_TRUE(rig.Active("FirePlace/FailFire"));
    EXPECT_TRUE(rig.Active("FirePlace/FailSmoke"));
    rig.Run(4.3 - FireRig::kDt);
    EXPECT_NE(rig.message(), rig.panel().failText);
    rig.Run(FireRig::kDt * 2);
    EXPECT_EQ(rig.message(), rig.panel().failText);
    EXPECT_FLOAT_EQ(rig.Obj("Camp/Tent")->localScale().x, 0.9f) << "nothing listed, nothing shrinks";
    EXPECT_FALSE(rig.Active("Camp/BurntTent"));
}

}  // namespace

namespace {

// The lighting step's hand sways between the arrows about its place, once a second each way
// and back, from the middle whenever the hint is shown.
TEST_F(Scene1, TheSwipeHintsHandSwaysAboutItsPlaceFromTheMomentItShows) {
    rig.Run(0.2);
    level().SceneEvent("DroppedAll", "DropZone");
    auto* hand = rig.Obj("Swipe/Hint/Arrows/Hand")->GetComponent<platform::RectTransform>();
    const Vec2 home = hand->GetAnchoredPosition();
    EXPECT_FLOAT_EQ(home.x, 0);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60; ++i) {
        rig.Frame();
        const Vec2 p = hand->GetAnchoredPosition();
        EXPECT_FLOAT_EQ(p.y, home.y);
        lo = std::min(lo, p.x - home.x);
        hi = std::max(hi, p.x - home.x);
    }
    EXPECT_NEAR(hi, 55, 1);
    EXPECT_NEAR(lo, -55, 1);
    // A whole swing ends where it began, give or take one frame of travel.
    EXPECT_NEAR(hand->GetAnchoredPosition().x, home.x, 55 * 2 * 3.1416 / 60 + 0.1);
}

}  // namespace
