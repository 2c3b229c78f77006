#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "input/DragDrop.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/SceneFileLoader.h"

using namespace platform;

namespace {

// Builds a scene document as a scene file named `file` would be, answering the loader's message.
std::string Refusal(const std::string& doc, const std::string& file = "Drill.json") {
    EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    Engine e(cfg);
    e.log().SetEcho(false);
    app::RegisterAllComponents(e.registry());
    SceneFileLoader loader(e.registry(), e.assets());
    nlohmann::json j;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string err;
    if (loader.ParseJson(doc, file, j, err) && loader.BuildScene(j, file, roots, err)) return "";
    return err;
}

// Bad scene data of the touch-input components (the stick's components are put on a plain object:
// what they need beside them is checked when they wake, below) is refused with the file, object, component and
// field named; good data loads.
TEST(InputSceneData, MissingReferencesAndBadValuesAreRefusedByName) {
    struct Case {
        const char* name;
        const char* component;  // the component object, inside {"name": "Stick", "components": [...]}
        std::vector<std::string> refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"a swipe counter with its camera", R"({"type": "SwipeLeftRight", "minSwipes": 3, "camera": "Cam"})", {}},
        {"a swipe counter without a camera", R"({"type": "SwipeLeftRight", "minSwipes": 3})",
         {"Drill.json", "Stick", "SwipeLeftRight", "camera"}},
        {"a swipe counter whose camera is not there", R"({"type": "SwipeLeftRight", "minSwipes": 3, "camera": "Nobody"})",
         {"Drill.json", "Stick", "SwipeLeftRight", "camera"}},
        {"a swipe counter with a negative run", R"({"type": "SwipeLeftRight", "minSwipes": -1, "camera": "Cam"})",
         {"Drill.json", "Stick", "SwipeLeftRight", "minSwipes"}},
        {"a tap", R"({"type": "SwipeTap"})", {}},
        {"an item on its canvas", R"({"type": "DragDrop", "canvas": "Canvas", "sucessEnabled": "Cam", "badItem": true})", {}},
        {"an item without a canvas", R"({"type": "DragDrop", "badItem": true})", {"Drill.json", "Stick", "DragDrop", "canvas"}},
        {"an item whose canvas is no canvas", R"({"type": "DragDrop", "canvas": "Cam"})",
         {"Drill.json", "Stick", "DragDrop", "canvas", "Canvas"}},
        {"an item whose placed version is not there", R"({"type": "DragDrop", "canvas": "Canvas", "sucessEnabled": "Fire"})",
         {"Drill.json", "Stick", "DragDrop", "sucessEnabled", "Fire"}},
        {"a zone with lists and its object", R"({"type": "DropZoneHandler", "dropOrder": ["A"], "dropBad": [],
            "sceneCamera": "Cam", "dropGOAlignment": "Cam", "glow": "Canvas/Glow"})", {}},
        {"a zone with nothing set", R"({"type": "DropZoneHandler"})", {}},
        {"a zone whose order is no list", R"({"type": "DropZoneHandler", "dropOrder": "A"})",
         {"Drill.json", "Stick", "DropZoneHandler", "dropOrder"}},
        {"a zone whose bad list holds a number", R"({"type": "DropZoneHandler", "dropBad": ["A", 3]})",
         {"Drill.json", "Stick", "DropZoneHandler", "dropBad"}},
        {"a zone whose camera is no camera", R"({"type": "DropZoneHandler", "sceneCamera": "Canvas"})",
         {"Drill.json", "Stick", "DropZoneHandler", "sceneCamera"}},
        {"a zone whose glow draws nothing", R"({"type": "DropZoneHandler", "glow": "Cam"})",
         {"Drill.json", "Stick", "DropZoneHandler", "glow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string doc = R"({"objects": [ {"name": "Cam", "components": [ {"type": "Camera"} ]},
            {"name": "Canvas", "components": [ {"type": "Canvas"}, {"type": "RectTransform"} ], "children": [
                {"name": "Glow", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]} ]},
            {"name": "Stick", "components": [ )" + std::string(c.component) + R"( ]} ]})";
        std::string msg = Refusal(doc);
        if (c.refusal.empty()) {
            EXPECT_EQ(msg, "");
            continue;
        }
        ASSERT_NE(msg, "");
        for (const std::string& part : c.refusal) EXPECT_NE(msg.find(part), std::string::npos) << part << " missing from: " << msg;
    }
}

}  // namespace

namespace {

// An item needs an interface rectangle beside it; without one it says so and stays put. A missing
// canvas group is added, so that a carried item still lets the drop through.
TEST(InputSceneData, AnItemWithoutItsRectangleSaysSoAndOneWithoutAGroupGetsOne) {
    EngineConfig cfg;
    cfg.assetsDir = BADGETRAIL_ASSETS;
    Engine e(cfg);
    e.log().SetEcho(false);
    app::RegisterAllComponents(e.registry());
    e.SetActiveScene(e.CreateScene("Tray"));
    LogCapture log(e.log());
    SceneObject* bare = e.CreateObject("Bare");
    auto* d = bare->AddComponent<input::DragDrop>();
    EXPECT_FALSE(d->enabled());
    EXPECT_TRUE(log.Contains("Bare")) << log.Joined();
    EXPECT_TRUE(log.Contains("RectTransform")) << log.Joined();

    SceneObject* item = e.CreateObject("Item");
    item->AddComponent<RectTransform>();
    auto* d2 = item->AddComponent<input::DragDrop>();
    EXPECT_TRUE(d2->enabled());
    ASSERT_NE(d2->canvasGroup, nullptr);
    EXPECT_EQ(item->GetComponent<CanvasGroup>(), d2->canvasGroup);
}

}  // namespace
