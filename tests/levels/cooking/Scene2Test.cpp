// The Outdoor Cooking level as shipped (assets/scenes/Scene2.json): the cooking fire built by
// dragging its pieces onto the ring in order; the last one lights it and wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/DropZoneHandler.h"
#include "levels/cooking/Roasting.h"
#include "levels/cooking/Scene2Controller.h"
#include "levels/decor/SpinnerY.h"
#include "levels/survival/FireRig.h"
#include "platform/render/MeshRenderer.h"

using platform::Vec2;

namespace {

levels::cooking::Scene2Controller& Level(const FireRig& rig) {
    return *rig.Obj("SceneScripts")->GetComponent<levels::cooking::Scene2Controller>();
}

TEST(Scene2, TheFireBuiltInOrderLightsCooksTheMeatAndWinsOpenedByItself) {
    FireRig rig("Scene2");
    ASSERT_FALSE(rig.load->failed()) << rig.load->error();
    rig.Run(0.2);
    EXPECT_EQ(Level(rig).manager, nullptr);
    EXPECT_TRUE(rig.Active("Sun"));
    EXPECT_TRUE(rig.Active("Build"));
    EXPECT_FALSE(rig.Active("FirePlace/Smoke"));
    EXPECT_FALSE(rig.Active("FirePlace/Fire"));
    auto& meat = *rig.Obj("FirePlace/Spit/Rod/Meat0")->GetComponent<platform::MeshRenderer>();
    auto& roast = *rig.Obj("FirePlace/Fire/Cooking")->GetComponent<levels::cooking::Roasting>();
    EXPECT_EQ(meat.color, roast.rawColor);
    EXPECT_FALSE(rig.Obj("FirePlace/Spit/Rod")->GetComponent<levels::decor::SpinnerY>()->IsSpinning);

    // Out of turn, and the pieces that do not burn: all back to the tray, no event.
    for (const char* piece : {"Logs", "Stone", "Bottle", "Kindling"}) {
        const Vec2 home = rig.Centre(std::string("Build/Tray/") + piece);
        rig.DragToZone(piece);
        EXPECT_TRUE(rig.Active(std::string("Build/Tray/") + piece)) << piece;
        EXPECT_NEAR((rig.Centre(std::string("Build/Tray/") + piece) - home).Length(), 0, 0.5f) << piece;
    }
    EXPECT_FALSE(Level(rig).won());
    rig.DragToZone("Tinder");
    rig.DragToZone("Kindling");
    EXPECT_TRUE(rig.Active("FirePlace/PlacedKindling"));
    EXPECT_FALSE(rig.Active("FirePlace/Fire"));
    rig.DragToZone("Logs");
    const double lit = rig.now() - 0.3;
    EXPECT_TRUE(Level(rig).won());
    EXPECT_FALSE(rig.Active("Build"));
    EXPECT_TRUE(rig.Active("FirePlace/Smoke"));
    EXPECT_TRUE(rig.Active("FirePlace/Fire"));
    EXPECT_TRUE(rig.Obj("FirePlace/Spit/Rod")->GetComponent<levels::decor::SpinnerY>()->IsSpinning);
    rig.Run(1.0);
    EXPECT_EQ(rig.message(), rig.panel().successText);
    EXPECT_FALSE(rig.Active("Result/Panel/TextPart/Retry"));
    EXPECT_GT(roast.done(), 0.2f);
    EXPECT_LT(roast.done(), 0.6f);
    rig.Run(lit + 4.6 - rig.now());
    EXPECT_EQ(meat.color, roast.cookedColor);
    EXPECT_NEAR(rig.Obj("Result/Panel")->position().y, 1900, 0.01);
}

TEST(Scene2, TheLevelIgnoresDroppedBadAndAnyEventButTheFirstDroppedAll) {
    FireRig rig("Scene2");
    rig.Run(0.2);
    auto& lvl = Level(rig);
    EXPECT_TRUE(lvl.SceneEvent("DroppedBad", "DropZone"));
    EXPECT_TRUE(lvl.SceneEvent("droppedall", "DropZone"));
    EXPECT_FALSE(lvl.won());
    EXPECT_TRUE(rig.Active("Build"));
    EXPECT_TRUE(lvl.SceneEvent("DroppedAll", "DropZone"));
    EXPECT_TRUE(lvl.SceneEvent("DroppedAll", "DropZone"));
    EXPECT_TRUE(lvl.won());
    rig.Run(5);
    EXPECT_EQ(rig.message(), rig.panel().successText);
}

}  // namespace

namespace {

// The fire place as other scene data could set it up: a listed bad piece is taken and still
// the level is won; with no order, the first good piece wins.
TEST(Scene2, AListedBadPieceIsTakenWithoutLosingAndAnEmptyOrderWinsAtTheFirstGoodPiece) {
    struct Case {
        std::vector<std::string> dropOrder, dropBad, drags;  // the last drag wins
    };
    const Case cases[] = {
        {{"Tinder", "Kindling", "Logs"}, {"Bottle"}, {"Bottle", "Tinder", "Kindling", "Logs"}},
        {{}, {}, {"Logs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drags.front());
        FireRig rig("Scene2");
        rig.Run(0.2);
        auto& zone = *rig.Obj("Build/DropZone")->GetComponent<input::DropZoneHandler>();
        zone.dropOrder = c.dropOrder;
        zone.dropBad = c.dropBad;
        for (size_t i = 0; i < c.drags.size(); ++i) {
            EXPECT_FALSE(Level(rig).won()) << i;
            rig.DragToZone(c.drags[i]);
            EXPECT_FALSE(rig.Active("Build/Tray/" + c.drags[i])) << c.drags[i] << " is taken";
        }
        EXPECT_TRUE(Level(rig).won());
        rig.Run(1);
        EXPECT_EQ(rig.message(), rig.panel().successText);
    }
}

}  // namespace
