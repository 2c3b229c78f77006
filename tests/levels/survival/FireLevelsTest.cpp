// What both fire levels share: they refuse broken scene data at load, they end at most once when
// played from the map, and their screens work on a landscape and a portrait screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "flow/GameManager.h"
#include "flow/SceneControllerParent.h"
#include "levels/survival/FireRig.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiRect.h"

namespace fs = std::filesystem;

namespace {

TEST(FireLevels, AMissingRequiredReferenceIsRefusedNamingFileObjectAndField) {
    struct Case {
        const char* scene;
        const char* field;
    };
    const Case cases[] = {{"Scene1", "spinStick"}, {"Scene1", "goFire"}, {"Scene2", "endPanel"}, {"Scene2", "goDragDrop"}};
    const fs::path dir = fs::temp_directory_path() / ("bt-fire-broken-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.field);
        // The shipped scene with one reference of its controller taken out.
        std::ifstream in(fs::path(BADGETRAIL_ASSETS) / "scenes" / (std::string(c.scene) + ".json"));
        auto scene = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
        ASSERT_TRUE(scene.is_object());
        auto& controller = scene["objects"][0]["components"][0];
        ASSERT_TRUE(controller.contains(c.field));
        controller.erase(c.field);
        const std::string name = std::string("Broken") + c.scene;
        std::ofstream(dir / (name + ".json")) << scene.dump();

        platform::EngineConfig cfg;
        cfg.assetsDir = BADGETRAIL_ASSETS;
        cfg.extraSceneDirs = {dir};
        platform::Engine e(cfg);
        e.log().SetEcho(false);
        app::RegisterAllComponents(e.registry());
        app::AddSystems(e);
        auto load = e.LoadSceneAdditive(name);
        e.Frame(FireRig::kDt);
        ASSERT_TRUE(load->failed());
        EXPECT_NE(load->error().find(name + ".json"), std::string::npos) << load->error();
        EXPECT_NE(load->error().find("SceneScripts"), std::string::npos) << load->error();
        EXPECT_NE(load->error().find(c.field), std::string::npos) << load->error();
    }
    fs::remove_all(dir);
}

// From the map: a level's win closes it once and the trail moves on by one badge only, however
// often its completing event comes.
TEST(FireLevels, FromTheMapARepeatedWinningEventAwardsOneBadge) {
    struct Case {
        int level;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {1, {"DroppedAll", "SwipesCompleted", "SwipesCompleted", "SwipesCompleted"}},
        {2, {"DroppedAll", "DroppedAll", "DroppedAll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FireRig rig("Map", 1280, 720, /*devRun=*/true);
        ASSERT_FALSE(rig.load->failed()) << rig.load->error();
        auto* gm = rig.Obj("GameScripts")->GetComponent<flow::GameManager>();
        gm->JumpToLevel(c.level);
        rig.Run(3);
        gm->PlayClicked();
        const std::string scene = "Scene" + std::to_string(c.level);
        for (int i = 0; i < 600 && !rig.e->FindScene(scene); ++i) rig.Frame();
        ASSERT_NE(rig.e->FindScene(scene), nullptr) << rig.logs->Joined();
        rig.Run(1.5);
        auto* level = rig.Obj("SceneScripts")->GetComponent<flow::SceneControllerParent>();
        ASSERT_EQ(level->manager, gm);
        EXPECT_FALSE(level->standaloneLight->object().activeSelf()) << "the map lights the level";
        for (const std::string& ev : c.events) level->SceneEvent(ev, "");
        rig.Run(12);
        EXPECT_EQ(rig.e->FindScene(scene), nullptr);
        EXPECT_EQ(gm->currentLevel(), c.level + 1);
    }
}

}  // namespace

namespace {

// On a landscape and a portrait screen, each level's drop zone sits over its fire ring, the
// tray lies wholly on screen below the zone, and every piece is in the tray.
TEST(FireLevels, TheZoneCoversTheFireRingAndTheTrayFitsOnAnyScreen) {
    for (const char* scene : {"Scene1", "Scene2"}) {
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 1280}}) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(w) + "x" + std::to_string(h));
            FireRig rig(scene, w, h);
            ASSERT_FALSE(rig.load->failed()) << rig.load->error();
            rig.Run(0.2);
            auto* cam = rig.Obj("Main Camera")->GetComponent<platform::Camera>();
            const platform::Vec3 ring = cam->WorldToScreenPoint(rig.Obj("FirePlace")->position());
            const platform::UiRect zone = rig.Obj("Build/DropZone")->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_NEAR(zone.center().x, ring.x, 1);
            EXPECT_NEAR(zone.center().y, ring.y, 1);
            const platform::UiRect tray = rig.Obj("Build/Tray")->GetComponent<platform::RectTransform>()->ScreenRect();
            EXPECT_GE(tray.min.x, 0);
            EXPECT_LE(tray.max.x, w);
            EXPECT_GE(tray.min.y, 0);
            EXPECT_LT(tray.max.y, zone.min.y);
            platform::SceneObject* items = rig.Obj("Build/Tray");
            for (size_t i = 0; i < items->childCount(); ++i) {
                const platform::UiRect r = items->child(i)->GetComponent<platform::RectTransform>()->ScreenRect();
                EXPECT_TRUE(tray.Contains(r.center())) << items->child(i)->name();
            }
        }
    }
}

}  // namespace
