/*
 * Loads scenes that each hold one mistake and checks that the error text names where it lies. The
 * first test puts the mistake in a component entry; the second puts it in an asset file that a
 * valid-looking component then refers to. Both go through RenderTestWorld::Load, whose answer is
 * empty only when the scene loaded, so a non-empty answer means the load failed or did not finish.
 * The expected fragments then tell the right refusal from another one.
 */
#include <gtest/gtest.h>

#include "platform/render/RenderTestWorld.h"

using rendertest::RenderTestWorld;

// Mistakes a scene author can make are refused when the scene loads, with a message that
// names the file, the object, the component and the field.
TEST(RenderSceneData, MistakesAreRefusedNamingFileObjectAndField) {
    struct Case {
        const char* what;
        const char* component;     // the component entry of object "Thing"
        // Fragments that must all occur in the message, in any order. Field names carry their JSON
        // quotes, so the bare word size elsewhere does not satisfy "size". The unknown shape row
        // also wants roundedBox, a name the author could have used instead.
        std::vector<const char*> expect;
    } cases[] = {
        {"unknown shape", R"({"type": "MeshRenderer", "shape": "blob"})", {"Test.json", "Thing", "MeshRenderer", "\"shape\"", "blob", "roundedBox"}},
        {"a size of 0", R"({"type": "MeshRenderer", "size": [1, 0, 1]})", {"Thing", "\"size\"", "out of range"}},
        {"a negative sprite size", R"({"type": "SpriteRenderer", "size": [-1, 1]})", {"Thing", "SpriteRenderer", "\"size\""}},
        {"too few segments", R"({"type": "MeshRenderer", "shape": "sphere", "segments": 2})", {"\"segments\"", "at least 3"}},
        {"a field of view of 180", R"({"type": "Camera", "fieldOfView": 180})", {"Camera", "\"fieldOfView\"", "at most"}},
        {"a field of view of 0", R"({"type": "Camera", "fieldOfView": 0})", {"\"fieldOfView\"", "above 0"}},
        {"an unknown clear mode", R"({"type": "Camera", "clearMode": 3})", {"\"clearMode\""}},
        {"a missing material", R"({"type": "MeshRenderer", "material": "nothing"})", {"\"material\"", "nothing", "materials/nothing.json"}},
        {"a missing picture", R"({"type": "SpriteRenderer", "picture": "nothing"})", {"\"picture\"", "pictures/nothing.json"}},
        {"a burst without its shape", R"({"type": "ParticleEffect", "bursts": [{"time": 0, "cout": 5}]})", {"ParticleEffect", "\"bursts\"", "cout"}},
        {"a lifetime of 0", R"({"type": "ParticleEffect", "lifetime": [0, 1]})", {"\"lifetime\"", "above 0"}},
        {"an unknown emit shape", R"({"type": "ParticleEffect", "shape": 4})", {"\"shape\""}},
        {"a trail without time", R"({"type": "TrailEffect", "time": 0})", {"TrailEffect", "\"time\""}},
        {"a typo in a field", R"({"type": "Light", "intensty": 2})", {"Light", "intensty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row has its own asset folder and engine, so no row sees what an
        // earlier one loaded.
        RenderTestWorld w;
        std::string err = w.Load(std::string(R"({"objects": [ {"name": "Thing", "components": [ )") + c.component + "]} ]}");
        // Ends the whole test at the first mistake that loads without an error, whereas a lacking
        // fragment below is reported and the rest still run.
        ASSERT_FALSE(err.empty());
        for (const char* part : c.expect) EXPECT_NE(err.find(part), std::string::npos) << err << "\n  lacks: " << part;
    }
}

TEST(RenderSceneData, AssetFileMistakesNameTheAssetFileAndField) {
    struct Case {
        const char* what;
        // Relative to the asset folder. Write makes no folders, so the path must start with one
        // the world's constructor creates, such as recipes, pictures or materials.
        const char* file;
        const char* text;
        // Must refer to the asset by its file name without the extension, here odd, or the faulty
        // file would not be what the load trips over.
        const char* use;   // the component that loads it
        // Shapes are counted from 0: in the circle and blob drawing the blob is shape 1. For a
        // material whose recipe is missing, the message must name the material file holding the
        // reference as well as the recipe sought.
        std::vector<const char*> expect;
    } cases[] = {
        {"an unknown recipe kind", "recipes/odd.json", R"({"kind": "plaid"})", R"({"type": "MeshRenderer", "texture": "odd"})",
         {"recipes/odd.json", "\"kind\"", "plaid", "wood"}},
        {"a recipe colour that is no colour", "recipes/odd.json", R"({"kind": "noise", "colors": ["#12"]})",
         R"({"type": "MeshRenderer", "texture": "odd"})", {"recipes/odd.json", "\"colors\""}},
        {"an unknown drawing shape", "pictures/odd.json", R"({"shapes": [{"type": "circle"}, {"type": "blob"}]})",
         R"({"type": "SpriteRenderer", "picture": "odd"})", {"pictures/odd.json", "shape 1", "blob", "polygon"}},
        {"a polygon of two points", "pictures/odd.json", R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 1]]}]})",
         R"({"type": "SpriteRenderer", "picture": "odd"})", {"pictures/odd.json", "shape 0", "\"points\""}},
        {"an unknown shader", "materials/odd.json", R"({"shader": "shiny"})", R"({"type": "MeshRenderer", "material": "odd"})",
         {"materials/odd.json", "\"shader\"", "shiny"}},
        {"a material whose recipe is missing", "materials/odd.json", R"({"texture": "nowhere"})",
         R"({"type": "MeshRenderer", "material": "odd"})", {"materials/odd.json", "\"texture\"", "nowhere"}},
        {"a broken JSON file", "recipes/odd.json", R"({"kind": )", R"({"type": "MeshRenderer", "texture": "odd"})",
         {"recipes/odd.json", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTestWorld w;
        // The file has to be in place before Load, which runs the frame that loads the scene.
        w.Write(c.file, c.text);
        std::string err = w.Load(std::string(R"({"objects": [ {"name": "Thing", "components": [ )") + c.use + "]} ]}");
        ASSERT_FALSE(err.empty());
        for (const char* part : c.expect) EXPECT_NE(err.find(part), std::string::npos) << err << "\n  lacks: " << part;
    }
}
