/*
 * Checks animation data on its way from JSON to something an animator can play. The first suite
 * parses single curves and evaluates them between, on and beyond their keys; the second feeds bad
 * controllers to the parser and checks that the error names the file and the exact field. The
 * remaining tests go through the asset library with files on disk, covering lookup by name, shared
 * clips, curves whose object is absent, and files too broken to parse. For those the loader has to
 * be installed on the engine's assets before a controller is asked for.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/anim/AnimController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/math/Quat.h"
#include "platform/scenefile/AssetLibrary.h"

namespace platform {
namespace {

// Wraps the curve in a clip and sends it through the real parser, so the cases test parsing and
// evaluation together. A failed parse is reported and yields an empty curve, because a function
// that returns a value cannot use the fatal ASSERT macros.
AnimCurve Parsed(const char* curveJson) {
    AnimClip clip;
    std::string err;
    auto j = nlohmann::json::parse(std::string(R"({"curves": [)") + curveJson + "]}");
    EXPECT_TRUE(AnimClip::Parse(j, "clip", clip, err)) << err;
    return clip.curves.empty() ? AnimCurve{} : clip.curves[0];
}

struct CurveCase {
    const char* label;
    const char* curve;
    float time;
    // Rotations are written here as Euler angles in degrees. Narrower properties use the leading
    // entries and leave the rest at zero, uncompared.
    float expected[3];
};
// GoogleTest picks this up by overload and names the case by its label in failure messages instead
// of dumping its bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.label; }

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, EvaluateBetweenAndBeyondTheKeys) {
    const CurveCase& k = GetParam();
    AnimCurve c = Parsed(k.curve);
    // Four floats because a rotation comes back as a quaternion; the other properties here fill
    // three, two or one.
    float v[4];
    c.Evaluate(k.time, v);
    if (c.property == AnimProperty::Rotation) {
        // Compared as rotations: the same turn may be written with other angles.
        Quat got{v[0], v[1], v[2], v[3]};
        Quat want = Quat::Euler(k.expected[0], k.expected[1], k.expected[2]);
        EXPECT_LT(Quat::Angle(got, want), 0.2f) << k.label;
    } else {
        for (int i = 0; i < AnimPropertyWidth(c.property); ++i) EXPECT_NEAR(v[i], k.expected[i], 1e-4f) << k.label << " [" << i << "]";
    }
}

// The smooth start follows 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. Turning from
// 350 to 10 degrees covers 20 degrees through 0, not 340 through 180. With two keys at time 1, a
// time of 1.5 lies between the second of them and the last key, both 1. The anchored position at
// 0.25 of 0.5 seconds is halfway, so 50 and -400.
INSTANTIATE_TEST_SUITE_P(
    Keys, Curves,
    ::testing::Values(
        CurveCase{"linear halfway", R"({"property": "position", "keys": [[0, [0, 0, 0]], [2, [4, -2, 8]]]})", 1, {2, -1, 4}},
        CurveCase{"before the first key", R"({"property": "position", "keys": [[1, [5, 5, 5]], [2, [0, 0, 0]]]})", 0, {5, 5, 5}},
        CurveCase{"after the last key", R"({"property": "scale", "keys": [[0, [1, 1, 1]], [1, [2, 3, 4]]]})", 9, {2, 3, 4}},
        CurveCase{"a step between equal times", R"({"property": "alpha", "keys": [[0, 0], [1, 0], [1, 1], [2, 1]]})", 1.5f, {1}},
        CurveCase{"smooth passes through a key", R"({"property": "alpha", "smooth": true, "keys": [[0, 0], [1, 1], [2, 0]]})", 1, {1}},
        // Flat ends: a quarter of the way the smooth value lags behind the straight line's 0.25.
        CurveCase{"smooth eases from a flat start", R"({"property": "alpha", "smooth": true, "keys": [[0, 0], [1, 1]]})", 0.25f, {0.15625f}},
        CurveCase{"rotation takes the short way", R"({"property": "rotation", "keys": [[0, [0, 350, 0]], [1, [0, 10, 0]]]})", 0.5f, {0, 0, 0}},
        CurveCase{"rotation halfway about x", R"({"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [90, 0, 0]]]})", 0.5f, {45, 0, 0}},
        CurveCase{"smooth rotation through its keys", R"({"property": "rotation", "smooth": true, "keys": [[0, [0, 0, 0]], [1, [0, 0, 60]], [2, [0, 0, 0]]]})", 1, {0, 0, 60}},
        CurveCase{"anchored position", R"({"property": "anchoredPosition", "keys": [[0, [0, -800]], [0.5, [100, 0]]]})", 0.25f, {50, -400}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a test's name, so spaces are
        // replaced. A label must hold no other punctuation and must differ from its neighbours.
        std::string s = info.param.label;
        for (char& c : s) if (c == ' ') c = '_';
        return s;
    });

// A controller that is valid JSON but wrong in meaning, so the refusal has to come from the
// controller's parser and not from the JSON library.
struct BadFile {
    const char* label;
    const char* json;
    const char* message;  // part of the error
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

class ControllerFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(ControllerFiles, AreRefusedWithTheFileAndTheField) {
    Engine engine;
    AnimController c;
    std::string err;
    // The file name is passed only for use in messages: the text comes from the case, and no such
    // file is opened.
    EXPECT_FALSE(AnimController::Parse(nlohmann::json::parse(GetParam().json), "anim/Scout.json", engine.assets(), c, err));
    EXPECT_EQ(err.rfind("anim/Scout.json: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// Places in the messages count from 0 and lead from the outside in, as in state, clip, curve,
// field and key. A change of wording in the parser has to be matched here.
INSTANTIATE_TEST_SUITE_P(
    Refused, ControllerFiles,
    ::testing::Values(
        BadFile{"unknown state in a transition",
                R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Runn", "exitTime": 1}]})",
                "transition 0, field \"to\": no state \"Runn\""},
        BadFile{"unknown from state", R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Sit", "to": "Idle", "exitTime": 1}]})",
                "transition 0, field \"from\": no state \"Sit\""},
        BadFile{"negative key time",
                R"({"states": [{"name": "Idle", "clip": {"curves": [{"property": "alpha", "keys": [[-0.5, 1]]}]}}]})",
                "state \"Idle\", clip, curve 0, field \"keys\": key 0: negative time -0.5 s"},
        BadFile{"keys out of order",
                R"({"states": [{"name": "Idle", "clip": {"curves": [{"property": "alpha", "keys": [[1, 1], [0.5, 0]]}]}}]})",
                "key 1: time 0.5 s comes before the key ahead of it"},
        BadFile{"unknown parameter",
                R"({"parameters": {"isRunning": false}, "states": [{"name": "Idle"}, {"name": "Run"}],
                    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "isRuning", "value": true}]}]})",
                "transition 0, condition 0, field \"param\": no parameter \"isRuning\""},
        BadFile{"unknown property",
                R"({"states": [{"name": "Idle", "clip": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}]})",
                "field \"property\": unknown property \"colour\""},
        BadFile{"a value of the wrong size",
                R"({"states": [{"name": "Idle", "clip": {"curves": [{"property": "position", "keys": [[0, [1, 2]]]}]}}]})",
                "key 0: expected the value as [x, y, z]"},
        BadFile{"negative blend",
                R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1, "blend": -1}]})",
                "transition 0, field \"blend\""},
        BadFile{"a transition taken every frame", R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A"}]})",
                "neither conditions nor an exit time"},
        BadFile{"two states of one name", R"({"states": [{"name": "A"}, {"name": "A"}]})", "state \"A\": a second state"},
        BadFile{"no states", R"({"states": []})", "field \"states\""},
        BadFile{"a clip that is nowhere", R"({"states": [{"name": "A", "clip": "Nowhere"}]})",
                "state \"A\", field \"clip\": no clip \"Nowhere\""},
        BadFile{"unknown field", R"({"states": [{"name": "A", "looping": true}]})", "state 0, field \"looping\": unknown field"}),
    [](const auto& info) {
        std::string s = info.param.label;
        for (char& c : s) if (c == ' ') c = '_';
        return s;
    });

// Shares its name with the fixture above without mixing with it, since the parameterised tests are
// registered under "Refused/ControllerFiles".
TEST(ControllerFiles, LoadByNameWithSharedClipsAndReportMissingObjectsWhenBound) {
    EngineConfig cfg;
    cfg.extraSceneDirs = {BT_TEST_DATA};
    Engine engine(cfg);
    AnimController::InstallLoader(engine.assets());
    std::string err;
    const AnimController* c = engine.assets().Get<AnimController>("Waver", &err);
    ASSERT_TRUE(c) << err;
    ASSERT_EQ(c->states.size(), 2u);
    EXPECT_EQ(c->states[1].clip->ref(), "Wave") << "shared clip from anim/clips/";
    // A failed lookup gives null and fills err. The message shows how a plain name is turned into
    // a path below anim/.
    EXPECT_EQ(engine.assets().Get<AnimController>("Missing", &err), nullptr);
    EXPECT_NE(err.find("anim/Missing.json"), std::string::npos) << err;

    engine.CreateScene("Test");
    SceneObject* guide = engine.CreateObject("Guide");
    engine.CreateObject("Arm", guide);  // the clip also names "Hand", which this guide lacks
    // Begins before the animator gets its controller, so a complaint is caught whether binding
    // happens then or in Play. Exactly one line is expected: the missing hand is reported once.
    LogCapture log(engine.log());
    auto* a = guide->AddComponent<Animator>();
    a->controller = c;
    a->Play("Wave");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("object \"Guide\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("no object \"Arm/Hand\" below \"Guide\""), std::string::npos) << log.lines()[0];
    engine.Frame(0.5f);
    EXPECT_LT(Quat::Angle(guide->FindChild("Arm")->localRotation(), Quat::Euler(0, 0, 40)), 0.5f) << "the curves it could bind still play";
}

// A broken animation file is refused with the file's name and the reason, like a scene file:
// never an abort, a silently kept second key or a read of an endless file.
TEST(ControllerFiles, BrokenFilesAreRefusedNamingTheFileAndTheReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bt-anim-files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "anim");
    // The smallest controller that loads, used as the base for files spoilt in a single way.
    const std::string ok = R"({"states": [{"name": "Idle"}]})";
    // Cutting the good text to 20 characters makes the parser run out at column 21. The huge file
    // is that same good text followed by 5 MiB of spaces, so nothing but its size can be the
    // reason for refusing it.
    struct Case {
        const char* what;
        std::string text;
        const char* expect;
    } cases[] = {
        {"a number beyond a double", R"({"states": [{"name": "Idle", "speed": 1e400}]})", "number overflow"},
        {"a key given twice", R"({"states": [{"name": "Idle"}], "states": []})", "the key \"states\" appears twice"},
        {"a cut-off file", ok.substr(0, 20), "line 1, column 21: not valid JSON"},
        {"deep nesting", std::string(500, '[') + std::string(500, ']'), "nesting deeper than"},
        {"a huge file", ok + std::string(5u << 20, ' '), "larger than the limit"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Broken" + std::to_string(n++);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the engine looks for it.
        std::ofstream(dir / "anim" / (name + ".json"), std::ios::binary) << c.text;
        EngineConfig cfg;
        // The folder that contains anim/ is given, not anim/ itself, because the lookup adds that
        // part.
        cfg.extraSceneDirs = {dir};
        Engine engine(cfg);
        AnimController::InstallLoader(engine.assets());
        std::string err;
        EXPECT_EQ(engine.assets().Get<AnimController>(name, &err), nullptr);
        EXPECT_NE(err.find("anim/" + name + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    // The checks in the loop are all EXPECT, which carry on after a failure, so this clean-up is
    // still reached.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
