/*
 * Builds small menu scenes from JSON text with the scene loader, then checks how the resulting
 * buttons respond to input or which error the loader returns. Each case creates its own engine,
 * loads a document into it and stops there if an error was expected. Otherwise it steps the engine
 * by hand at 1/60 s, feeding pointer input between frames, and reads the effect from a counter or
 * from the image's draw colour. Registration has to come before loading, because the documents
 * name component types and operations as strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceSystem.h"
#include "platform/ui/Registration.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Stands in for game code: the counter shows whether a bound click arrived and how often. Describe
// publishes the method under the string that the documents use in their "call" field, so renaming
// one side alone makes the binding fail to load.
struct Scripts : Component {
    int plays = 0;
    void PlayClicked() { ++plays; }
    static void Describe(TypeBuilder<Scripts>& t) { t.Operation("PlayClicked", &Scripts::PlayClicked); }
};

// An engine whose registry knows the interface components and a game-scripts stand-in.
struct SceneWorld {
    std::unique_ptr<Engine> engine;
    InterfaceSystem* ui = nullptr;
    // The 1280x720 size is part of the expectations: it gives the canvas 2/3 pixel per unit, which
    // the tap position relies on. Both registrations happen here so that Load can be called
    // straight after construction.
    SceneWorld() {
        EngineConfig cfg;
        cfg.width = 1280;
        cfg.height = 720;
        engine = std::make_unique<Engine>(cfg);
        engine->log().SetEcho(false);
        auto& r = engine->registry();
        ui::RegisterComponents(r);
        r.Register<Scripts>("Scripts");
        ui = engine->AddSystem(std::make_unique<InterfaceSystem>(*engine));
    }
    // Builds the scene into the world; answers the loader's error, empty when it loaded.
    std::string Load(const std::string& doc) {
        SceneFileLoader loader(engine->registry(), engine->assets());
        nlohmann::json j;
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::string err;
        // The two steps share err and the second runs only if the first succeeded. A refused
        // document returns before a scene is created, so none of its objects are added or
        // awakened.
        if (!loader.ParseJson(doc, "Menu.json", j, err) || !loader.BuildScene(j, "Menu.json", roots, err)) return err;
        Scene* s = engine->CreateScene("Menu");
        for (auto& r : roots) {
            // AddRoot takes ownership and leaves r empty, so the raw pointer it returns is what
            // gets awakened.
            SceneObject* raw = s->AddRoot(std::move(r));
            engine->AwakeTree(raw);
        }
        return {};
    }
};

// A menu: the play button bound to the game scripts' operation, with a label on it.
std::string Menu(const std::string& buttonFields) {
    // The fields are spliced in right after the Button's type, inside its still open object. They
    // must therefore be empty or start with a comma; the closing brace comes from the literal that
    // follows.
    return R"({"objects": [
      {"name": "GameScripts", "components": [{"type": "Scripts"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "PlayButton", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 120]},
          {"type": "Image", "color": "#4caf50", "cornerRadius": 40},
          {"type": "Button")" + buttonFields + R"(}],
         "children": [{"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "Play", "fontSize": 60, "alignment": "MiddleCenter", "color": "#ffffff"}]}]}
      ]}
    ]})";
}

}  // namespace

TEST(InterfaceScene, AButtonCallsItsBoundOperationWhenTapped) {
    struct Case {
        const char* name;
        std::string fields;
        bool mouse;
        bool groupOff;  // a canvas group above switches interaction off
        int wantPlays;
    } cases[] = {
        {"finger tap", R"(, "onClick": {"object": "GameScripts", "call": "PlayClicked"})", false, false, 1},
        {"mouse click", R"(, "onClick": {"object": "GameScripts", "call": "PlayClicked"})", true, false, 1},
        {"not interactable", R"(, "onClick": {"object": "GameScripts", "call": "PlayClicked"}, "interactable": false)",
         false, false, 0},
        {"under a group that is not interactable", R"(, "onClick": {"object": "GameScripts", "call": "PlayClicked"})",
         false, true, 0},
        {"no binding", "", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWorld w;
        ASSERT_EQ(w.Load(Menu(c.fields)), "");
        // The group goes on the button's parent, so this case shows that switching off interaction
        // reaches down to children whose own flag is still on.
        if (c.groupOff) w.engine->Find("Canvas")->AddComponent<CanvasGroup>()->interactable = false;
        // One frame runs before any input, so the button is in place when its position is read:
        // 200 units below the centre is 133.33 px, giving y = 226.67.
        w.engine->Frame(1.f / 60);
        // The button's centre: (640, 360 - 200 * 2/3) on a 1280x720 screen.
        Vec2 at{640, 360 - 200.f * 2 / 3};
        SceneObject* button = w.engine->Find("PlayButton");
        EXPECT_NEAR(button->position().y, at.y, 1e-3f);
        // Press and release are fed in separate frames, so the interface sees the button held
        // before it is let go.
        if (c.mouse) w.engine->input().MouseDown(at); else w.engine->input().FingerDown(0, at);
        w.engine->Frame(1.f / 60);
        if (c.mouse) w.engine->input().MouseUp(at); else w.engine->input().FingerUp(0, at);
        w.engine->Frame(1.f / 60);
        // The exact count matters: a press and release that called the operation twice would fail
        // as surely as one that never did.
        EXPECT_EQ(w.engine->Find("GameScripts")->GetComponent<Scripts>()->plays, c.wantPlays);
    }
}

// While a finger holds the button its image shows the pressed colour; a disabled button shows
// the disabled one; the colours multiply the image's own.
TEST(InterfaceScene, AButtonTintsItsImageWhilePressedAndWhenDisabled) {
    SceneWorld w;
    ASSERT_EQ(w.Load(Menu(R"(, "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [1, 1, 1, 0.25])")), "");
    w.engine->Frame(1.f / 60);
    SceneObject* button = w.engine->Find("PlayButton");
    Image* image = button->GetComponent<Image>();
    Vec2 at{button->position().x, button->position().y};
    // At rest the tint must change nothing, which the document leaves to the button's default
    // colour since it sets only the pressed and disabled ones.
    EXPECT_EQ(image->drawColor(), image->color);
    w.engine->input().FingerDown(0, at);
    w.engine->Frame(1.f / 60);
    // The image's green is 0xaf, or 175/255 = 0.686, so the held button should show about 0.343.
    // The image's own colour field stays untouched, which is why it can serve as the reference
    // here and after the release.
    EXPECT_NEAR(image->drawColor().g, image->color.g * 0.5f, 1e-5f);
    w.engine->input().FingerUp(0, at);
    w.engine->Frame(1.f / 60);
    EXPECT_EQ(image->drawColor(), image->color);
    button->GetComponent<Button>()->interactable = false;
    w.engine->Frame(1.f / 60);
    // The image is opaque, so its alpha of 1 times the disabled 0.25 gives 0.25.
    EXPECT_NEAR(image->drawColor().a, 0.25f, 1e-5f);
}

// Mistakes in interface scene data are refused when the file loads, naming the file, the
// object, the component and the field.
TEST(InterfaceScene, BadInterfaceDataIsRefusedWithItsPlace) {
    struct Case {
        const char* name;
        std::string doc;
        // Fragments that must all occur somewhere in the message, in no particular order; the
        // wording around them is free to change.
        std::vector<std::string> want;
    } cases[] = {
        {"unknown operation", Menu(R"(, "onClick": {"object": "GameScripts", "call": "PlayClickd"})"),
         {"Menu.json", "Canvas/PlayButton", "Button", "onClick", "PlayClickd"}},
        {"binding to a missing object", Menu(R"(, "onClick": {"object": "Nobody", "call": "PlayClicked"})"),
         {"Menu.json", "Canvas/PlayButton", "onClick", "Nobody"}},
        {"font size of zero", R"({"objects": [{"name": "T", "components": [{"type": "Text", "fontSize": 0}]}]})",
         {"Menu.json", "\"T\"", "Text", "fontSize", "out of range"}},
        {"unknown alignment", R"({"objects": [{"name": "T", "components": [{"type": "Text", "alignment": "Sideways"}]}]})",
         {"Menu.json", "Text", "alignment", "Sideways"}},
        {"alignment number past the last", R"({"objects": [{"name": "T", "components": [{"type": "Text", "alignment": 9}]}]})",
         {"alignment", "0..8"}},
        {"group alpha above one", R"({"objects": [{"name": "G", "components": [{"type": "CanvasGroup", "alpha": 1.5}]}]})",
         {"Menu.json", "\"G\"", "CanvasGroup", "alpha", "at most 1"}},
        {"image type unknown", R"({"objects": [{"name": "I", "components": [{"type": "Image", "imageType": 3}]}]})",
         {"Menu.json", "\"I\"", "Image", "imageType", "at most 1"}},
        {"sort order not a whole number", R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "sortOrder": 1.5}]}]})",
         {"Menu.json", "Canvas", "sortOrder", "integer"}},
        {"picture that does not exist", R"({"objects": [{"name": "I", "components": [{"type": "Image", "picture": "nothing"}]}]})",
         {"Menu.json", "\"I\"", "Image", "picture", "nothing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWorld w;
        std::string err = w.Load(c.doc);
        // An accepted document ends the whole test here, skipping the remaining cases, whereas
        // missing fragments below are reported one by one and the loop goes on.
        ASSERT_FALSE(err.empty());
        for (const auto& part : c.want) EXPECT_NE(err.find(part), std::string::npos) << err << "\n  lacks: " << part;
    }
}
