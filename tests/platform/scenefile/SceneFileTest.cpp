/*
 * Exercises the path from scene text to live objects: parsing, building, resolving references,
 * templates with overrides, size limits, error texts, and loading and unloading through the
 * engine. Two small component types, registered in the fixture, give the loader fields to fill and
 * an operation to bind. Some tests write files into a temporary assets directory and load them
 * through the engine, where a frame must run before the result can be read. Others hand text
 * straight to SceneFileLoader, parsing first and building only if that succeeded, and look for a
 * fragment of the expected error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/scenefile/OperationBinding.h"
#include "platform/scenefile/SceneFileLoader.h"
#include "platform/scenefile/Template.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The far end of references in the scene texts. Registering Hit under a name lets an onPress
// binding find it, and the counter shows that the call really arrived.
struct Target : Component {
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(TypeBuilder<Target>& t) { t.Operation("Hit", &Target::Hit); }
};

// Carries one field for each kind of value these tests read: numbers, flag, text, vector, colour,
// object and component references, a list, an operation and a template. The error tables quote the
// names and bounds given in Describe, so changing one here means changing the expected texts too.
struct Tuned : Component {
    float speedSeconds = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    SceneObject* goPanel = nullptr;
    Target* target = nullptr;
    std::vector<SceneObject*> posts;
    OperationBinding onPress;
    const Template* spawn = nullptr;
    static void Describe(TypeBuilder<Tuned>& t) {
        // Zero itself is refused, not just negative values: the error reads "must be above 0".
        t.Field("speedSeconds", &Tuned::speedSeconds).Positive();
        t.Field("count", &Tuned::count).Range(0, 10);
        t.Field("flag", &Tuned::flag);
        t.Field("label", &Tuned::label);
        t.Field("offset", &Tuned::offset);
        t.Field("tint", &Tuned::tint);
        // Any text that uses Tuned must set goPanel or the build fails. Leaving the key out and
        // giving null are told apart: the first reports a missing field, the second a missing
        // reference.
        t.Field("goPanel", &Tuned::goPanel).Required();
        t.Field("target", &Tuned::target);
        t.Field("posts", &Tuned::posts);
        t.Field("onPress", &Tuned::onPress);
        t.Field("spawn", &Tuned::spawn);
    }
};

// Gives each test its own engine and assets directory. The types are registered before any scene
// text is read, since a component's "type" is looked up by its registered name.
class SceneFiles : public testing::Test {
protected:
    // The process id and the test name together keep test processes running side by side from
    // writing into, or deleting, each other's files.
    fs::path dir = fs::temp_directory_path() / ("bt-scenes-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Engine> e;
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        EngineConfig cfg;
        cfg.assetsDir = dir;
        e = std::make_unique<Engine>(cfg);
        e->log().SetEcho(false);
        e->registry().Register<Target>("Target");
        e->registry().Register<Tuned>("Tuned");
    }
    void TearDown() override {
        // The engine goes first, while the assets directory it was configured with still exists.
        e.reset();
        fs::remove_all(dir);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and a
    // load on the next line sees the whole text. It does not create folders; rel must lie in one
    // that SetUp made.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Builds a one-object scene whose Tuned component has the given extra fields.
    bool Build(const std::string& fields, std::string& err) {
        // A case that sets goPanel itself replaces the default: a key may appear only once.
        const std::string panel = fields.find("\"goPanel\"") == std::string::npos ? R"(, "goPanel": "Panel")" : "";
        // The extra fields are pasted in right after the type, so they must start with a comma: `,
        // "count": 11` yields {"type": "Tuned", "goPanel": "Panel", "count": 11}. Holder sits
        // below Root so that errors have to show a path, "Root/Holder", and not just a name.
        std::string doc = R"({"objects": [ {"name": "Panel"}, {"name": "Root", "children": [
            {"name": "Holder", "components": [ {"type": "Tuned")" + panel + fields + R"(} ]} ]} ]})";
        SceneFileLoader loader(e->registry(), e->assets());
        nlohmann::json j;
        std::vector<std::unique_ptr<SceneObject>> roots;
        // The && stops at the first failure, so err holds the parse error or the build error and
        // BuildScene never sees an unparsed document. The built objects die with roots on return;
        // callers only get the verdict and the text.
        return loader.ParseJson(doc, "test.json", j, err) && loader.BuildScene(j, "test.json", roots, err);
    }
};

}  // namespace

// Scripts comes first in the file yet points at UI/Panel and Later, which follow it, so references
// can only be resolved once the objects exist.
TEST_F(SceneFiles, ReadsFieldsAndResolvesReferencesAfterTheWholeFile) {
    Write("templates/Spark.json", R"({"name": "Spark", "children": [{"name": "Glow"}]})");
    Write("scenes/Good.json", R"(// comments are allowed
    { "objects": [
      { "name": "Scripts", "components": [ {"type": "Tuned", "speedSeconds": 2.5, "count": 3, "flag": true,
          "label": "hi", "offset": [1, 2, 3], "tint": "#ff8000", "goPanel": "UI/Panel", "target": "Later",
          "posts": ["UI/Panel", "Later"], "onPress": {"object": "Later", "call": "Hit"}, "spawn": "Spark"} ] },
      { "name": "UI", "position": [0, 5, 0], "children": [ {"name": "Panel", "active": false, "tag": "Rock"} ] },
      { "name": "Later", "components": [ {"type": "Target"} ] },
      { "name": "Copy", "template": "Spark", "position": [4, 0, 0] }
    ]})");
    auto load = e->LoadSceneAdditive("Good");
    EXPECT_FALSE(load->done());  // never inside the call
    e->Frame(1 / 60.f);
    ASSERT_TRUE(load->done());
    ASSERT_FALSE(load->failed()) << load->error();
    auto* t = e->Find("Scripts")->GetComponent<Tuned>();
    EXPECT_FLOAT_EQ(t->speedSeconds, 2.5f);
    EXPECT_EQ(t->label, "hi");
    // The green part of #ff8000 is hex 80, which is 128 of 255.
    EXPECT_FLOAT_EQ(t->tint.g, 128 / 255.f);
    ASSERT_NE(t->goPanel, nullptr);
    EXPECT_EQ(t->goPanel->tag(), "Rock");
    // Panel gives no position of its own; the 5 comes from its parent UI, so position() includes
    // the parent's offset. Panel is also inactive, which does not stop a reference from finding
    // it.
    EXPECT_EQ(t->goPanel->position().y, 5);
    // The file names only the object; the field's type picks the Target component on it.
    EXPECT_EQ(t->target, e->Find("Later")->GetComponent<Target>());
    ASSERT_EQ(t->posts.size(), 2u);
    EXPECT_EQ(t->posts[1], e->Find("Later"));
    t->onPress.Invoke();
    EXPECT_EQ(t->target->hits, 1);
    EXPECT_NE(e->Find("Copy"), nullptr);
    EXPECT_NE(e->Find("Glow"), nullptr);
    ASSERT_NE(t->spawn, nullptr);
    // The spawn field holds the template, not an object, so each Instantiate makes a new copy,
    // here with its one child Glow.
    SceneObject* made = e->Instantiate(*t->spawn);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->childCount(), 1u);
}

// The template refers to its own part as "Post/Flag", although the instances are called Post0 and
// Post1. Each Sign must get the Flag of its own instance, and the override on Post1 must not reach
// Post0 or the template's value of 1.
TEST_F(SceneFiles, TemplateInstancesKeepTheirOwnReferencesAndTakeOverrides) {
    Write("templates/Post.json", R"({"name": "Post", "children": [
        {"name": "Sign", "components": [ {"type": "Tuned", "goPanel": "Post/Flag", "count": 1} ]}, {"name": "Flag"} ]})");
    Write("scenes/Trail.json", R"({"objects": [
        {"name": "Post0", "template": "Post"},
        {"name": "Post1", "template": "Post", "overrides": [ {"object": "Sign", "component": "Tuned", "field": "count", "value": 7} ]} ]})");
    auto load = e->LoadSceneAdditive("Trail");
    e->Frame(1 / 60.f);
    ASSERT_FALSE(load->failed()) << load->error();
    auto* s0 = e->Find("Post0")->FindChild("Sign")->GetComponent<Tuned>();
    auto* s1 = e->Find("Post1")->FindChild("Sign")->GetComponent<Tuned>();
    EXPECT_EQ(s0->goPanel, e->Find("Post0")->FindChild("Flag"));
    EXPECT_EQ(s1->goPanel, e->Find("Post1")->FindChild("Flag"));
    EXPECT_EQ(s0->count, 1);
    EXPECT_EQ(s1->count, 7);

    // An override's names must be texts; a number there is an error, not an abort.
    const std::pair<const char*, const char*> bad[] = {
        {"object", R"({"object": 3, "component": "Tuned", "field": "count", "value": 7})"},
        {"component", R"({"object": "Sign", "component": 3, "field": "count", "value": 7})"},
        {"field", R"({"object": "Sign", "component": "Tuned", "field": [3], "value": 7})"},
    };
    // The same file is rewritten and loaded again on each pass, so the error must come from the
    // new text. Overrides are numbered from 0, and the message names the offending key, as in
    // `override 0, "object": expected a text`.
    for (const auto& [key, ov] : bad) {
        Write("scenes/BadOverride.json", std::string(R"({"objects": [ {"name": "Post2", "template": "Post", "overrides": [ )") + ov + " ]} ]}");
        auto load2 = e->LoadSceneAdditive("BadOverride");
        e->Frame(1 / 60.f);
        ASSERT_TRUE(load2->failed()) << ov;
        EXPECT_NE(load2->error().find(std::string("override 0, \"") + key + "\": expected a text"), std::string::npos) << load2->error();
    }
}

TEST_F(SceneFiles, EveryErrorNamesFileObjectComponentAndField) {
    struct Case {
        const char* fields;
        const char* expect;
    };
    // The first row spells out the whole message; the others check only the part that differs.
    // List entries count from 0, so the 3 in ["Panel", 3] is reported as entry 1. Values are not
    // converted: 1 is no flag and 1.5 is no integer. The last row sets goPanel itself, which makes
    // Build leave out its default.
    const Case cases[] = {
        {R"(, "speedSeconds": 0)", R"(test.json: object "Root/Holder", component Tuned, field "speedSeconds": 0 is out of range: must be above 0)"},
        {R"(, "speedSeconds": -1)", "must be above 0"},
        {R"(, "count": 11)", R"(field "count": 11 is out of range: must be at most 10)"},
        {R"(, "count": 1.5)", R"(field "count": expected an integer)"},
        {R"(, "flag": 1)", R"(field "flag": expected true or false)"},
        {R"(, "offset": [1, 2])", R"(field "offset": expected an array of 3 numbers)"},
        {R"(, "tint": "orange")", R"(field "tint": expected a colour)"},
        {R"(, "speed": 2)", R"(component Tuned: unknown field "speed")"},
        {R"(, "target": "Nowhere")", R"(field "target": no object "Nowhere" in this file)"},
        {R"(, "target": "Panel")", R"(field "target": object "Panel" has no Target component)"},
        {R"(, "posts": ["Panel", 3])", R"(field "posts": entry 1: expected an object path)"},
        {R"(, "onPress": {"object": "Panel", "call": "Hit"})", R"(no component on "Panel" has an operation "Hit")"},
        {R"(, "spawn": "Missing")", R"(field "spawn": no template "Missing")"},
        {R"(, "goPanel": null)", R"(field "goPanel": required reference is missing)"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(Build(c.fields, err)) << c.fields;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "fields " << c.fields << "\n got: " << err;
    }
}

TEST_F(SceneFiles, StructuralErrorsAndUnknownTypes) {
    struct Case {
        const char* doc;
        const char* expect;
    };
    // Column 28 is the second comma after "A", counting from 1. Two rows with large numbers differ
    // in where they fail: 1e400 does not fit a double and is refused as JSON, while 1e300 does fit
    // and is refused only when it must become a float. A nameless object is reported through its
    // parent, here "A".
    const Case cases[] = {
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})", R"(x.json: object "A": unknown component type "Nope")"},
        {R"({"objects": [ {"name": "A", "colour": 1} ]})", R"(object "A": unknown key "colour")"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Tuned"} ]} ]})", R"(field "goPanel": required field is missing)"},
        {R"({"objects": [ {"name": "A",, } ]})", "x.json: line 1, column 28: not valid JSON"},
        // Malformed files that once threw past the loader.
        {R"({"objects": [ {"name": "A", "position": [1e400, 0, 0]} ]})", "x.json: not valid JSON (number overflow"},
        {R"({"objects": [ {"name": "A", "position": [1e300, 0, 0]} ]})", R"(object "A", "position": number out of range)"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Tuned", "goPanel": "A", "speedSeconds": 1e300} ]} ]})",
         R"(field "speedSeconds": number out of range)"},
        {R"({"objects": [ {"name": "A", "name": "B"} ]})", R"(x.json: the key "name" appears twice in one object)"},
        {R"({"objects": [ {"name": "A"}, {"name": "A"} ]})", R"(object "A": a second object of this name under the same parent)"},
        {R"({"objects": [ {"name": "A", "children": [ {"name": "B"}, {"name": "B"} ]} ]})", R"(object "A/B": a second object of this name)"},
        {R"({"things": []})", R"(x.json: unknown key "things")"},
        {"{\"objects\": [\n {\"name\": \"A\",\n \"children\": [ {\"tag\": \"x\"} ]} ]}", R"(x.json: object "A": object without a "name")"},
    };
    for (const auto& c : cases) {
        SceneFileLoader loader(e->registry(), e->assets());
        nlohmann::json j;
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::string err;
        bool ok = loader.ParseJson(c.doc, "x.json", j, err) && loader.BuildScene(j, "x.json", roots, err);
        EXPECT_FALSE(ok) << c.doc;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.doc << "\n got: " << err;
        // A failed build must hand back nothing, even where an earlier object was sound, such as
        // the first of the two named A.
        EXPECT_TRUE(roots.empty());
    }
}

// Each limit is tried on both sides: a value within it is accepted and one past it is refused with
// the limit in the message.
TEST_F(SceneFiles, LimitsRefuseOnePastTheirValue) {
    SceneFileLimits lim;
    lim.maxDepth = 8;
    lim.maxObjects = 3;
    lim.maxBytes = 200;
    SceneFileLoader loader(e->registry(), e->assets(), lim);
    auto build = [&](const std::string& doc, std::string& err) {
        nlohmann::json j;
        std::vector<std::unique_ptr<SceneObject>> roots;
        return loader.ParseJson(doc, "lim.json", j, err) && loader.BuildScene(j, "lim.json", roots, err);
    };
    std::string err;
    EXPECT_TRUE(build(R"({"objects": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})", err)) << err;
    EXPECT_FALSE(build(R"({"objects": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}]})", err));
    EXPECT_NE(err.find("more than 3 objects"), std::string::npos) << err;
    // Depth: the document object, the list, then nested values.
    EXPECT_TRUE(build(R"({"objects": [{"name": "a", "position": [1, 2, 3]}]})", err)) << err;
    // Eight arrays inside the document object make nine levels, one more than allowed. The nesting
    // error has to win over the fact that numbers and lists are not objects.
    EXPECT_FALSE(build(R"({"objects": [[[[[[[[1]]]]]]]]})", err));
    EXPECT_NE(err.find("nesting deeper than 8"), std::string::npos) << err;

    // 13 characters, 200 spaces and 2 closing characters make 215 bytes, over the limit of 200.
    // The second file pads its 15 characters with 185 spaces to exactly 200 and must still be
    // read.
    Write("scenes/Big.json", R"({"objects": [)" + std::string(200, ' ') + "]}");
    nlohmann::json j;
    EXPECT_FALSE(loader.ReadJson(dir / "scenes/Big.json", j, err));
    EXPECT_NE(err.find("larger than the limit of 200 bytes"), std::string::npos) << err;
    Write("scenes/Fits.json", R"({"objects": []})" + std::string(200 - 15, ' '));
    EXPECT_TRUE(loader.ReadJson(dir / "scenes/Fits.json", j, err)) << err;
}

TEST_F(SceneFiles, AFailedLoadLeavesNothingInTheWorld) {
    // Fine is valid and comes before Broken, whose count of 99 is above 10, so a loader that added
    // objects as it went would leave Fine behind.
    Write("scenes/Bad.json", R"({"objects": [ {"name": "Fine"}, {"name": "Broken", "components": [ {"type": "Tuned", "goPanel": "Fine", "count": 99} ]} ]})");
    // The capture has to start before the loads are requested, or messages logged by then would be
    // missed.
    LogCapture logs(e->log());
    auto bad = e->LoadSceneAdditive("Bad");
    auto missing = e->LoadSceneAdditive("NoSuchScene");
    // This path leads to the Bad.json that really exists, so the refusal must come from the name
    // itself and not from a missing file.
    auto sneaky = e->LoadSceneAdditive("../scenes/Bad");
    e->Frame(1 / 60.f);
    EXPECT_TRUE(bad->failed());
    EXPECT_TRUE(missing->failed());
    EXPECT_TRUE(sneaky->failed());
    EXPECT_EQ(e->sceneCount(), 0u);
    EXPECT_EQ(e->Find("Fine"), nullptr);
    EXPECT_TRUE(logs.Contains("Bad.json: object \"Broken\", component Tuned, field \"count\""));
    EXPECT_TRUE(logs.Contains("cannot load scene \"NoSuchScene\": no scene file"));
    EXPECT_TRUE(logs.Contains("not a scene name"));
}

TEST_F(SceneFiles, UnloadRemovesTheSceneAtOnceAndEndsItsRoutines) {
    // The routine never ends by itself; only the unload can stop it. It counts through a pointer
    // to a local of the test, so the count can still be read once the component is gone.
    struct Ticker : Component {
        int* ticks = nullptr;
        Routine Run() {
            for (;;) { ++*ticks; co_await NextFrame{}; }
        }
    };
    Scene* s = e->CreateScene("Level");
    int ticks = 0;
    auto* t = e->CreateObject("T")->AddComponent<Ticker>();
    t->ticks = &ticks;
    t->StartRoutine(t->Run());
    e->Frame(1 / 60.f);
    EXPECT_TRUE(e->UnloadScene(s));
    EXPECT_EQ(e->FindScene("Level"), nullptr);
    EXPECT_EQ(e->Find("T"), nullptr);
    // Taken after the unload, so one more resume of the routine during the following frames would
    // make the two counts differ.
    int before = ticks;
    e->RunFor(0.1);
    EXPECT_EQ(ticks, before);
    // The scene is looked up by name this time, because s must not be used after the first unload;
    // a name no longer present gives false.
    EXPECT_FALSE(e->UnloadScene("Level"));
}
