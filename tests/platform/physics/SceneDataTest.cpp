/*
 * Feeds small scene texts and the animation files in the assets folder through the loaders and
 * checks what is accepted and what is refused. Engined sets up an engine with its components and
 * systems registered, and its Load wraps component text in a one-object scene and hands back the
 * loader's error. The refusal table compares that error with an expected beginning, good data must
 * give an empty error, and the last test loads the controllers straight from the asset library.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Registration.h"
#include "platform/anim/AnimController.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Joint.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/SceneFileLoader.h"

namespace platform {
namespace {

// The engine is built from its configuration before the constructor body runs, so the assets
// folder is already set when components and systems are registered.
struct Engined {
    Engine engine{[] {
        EngineConfig c;
        c.assetsDir = BADGETRAIL_ASSETS;
        return c;
    }()};
    Engined() {
        platform::RegisterComponents(engine.registry());
        platform::AddSystems(engine);
    }
    // Builds a one-object scene holding `component`; answers the loader's error.
    std::string Load(const std::string& component) {
        SceneFileLoader loader(engine.registry(), engine.assets());
        std::string doc = R"({"objects": [{"name": "Raft", "components": [)" + component + "]}]}";
        nlohmann::json j;
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::string err;
        if (loader.ParseJson(doc, "Scene3.json", j, err) && loader.BuildScene(j, "Scene3.json", roots, err)) return "";
        return err;
    }
};

struct FieldCase {
    const char* component;
    const char* message;  // after "Scene3.json: object "Raft", component "
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.component; }

class PhysicsFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PhysicsFields, AreCheckedWhenTheSceneLoads) {
    Engined e;
    std::string err = e.Load(GetParam().component);
    // Searches for a part of the error, so a row may stop after the field's name and leave the
    // rest of the wording free. Data that loads without complaint gives an empty error, which also
    // fails here.
    EXPECT_NE(err.find(std::string("Scene3.json: object \"Raft\", component ") + GetParam().message), std::string::npos) << err;
}

// The limits differ by field: a mass of 0 is allowed and -1 is not, whereas a box side of 0 is
// already refused. Names that point elsewhere, such as a joint's connected object or an animator's
// controller, are checked at load as well.
INSTANTIATE_TEST_SUITE_P(
    Refused, PhysicsFields,
    ::testing::Values(
        FieldCase{R"({"type": "RigidBody", "mass": -1})", "RigidBody, field \"mass\": -1 is out of range: must be at least 0"},
        FieldCase{R"({"type": "RigidBody", "drag": -0.5})", "RigidBody, field \"drag\""},
        FieldCase{R"({"type": "RigidBody", "freezeRotation": [1, 2, 0]})", "RigidBody, field \"freezeRotation\": expected true/false"},
        FieldCase{R"({"type": "BoxCollider", "size": [1, 0, 1]})", "BoxCollider, field \"size\": 0 is out of range: must be above 0"},
        FieldCase{R"({"type": "SphereCollider", "radius": 0})", "SphereCollider, field \"radius\""},
        FieldCase{R"({"type": "CapsuleCollider", "direction": 3})", "CapsuleCollider, field \"direction\": 3 is out of range"},
        FieldCase{R"({"type": "CapsuleCollider", "height": -2})", "CapsuleCollider, field \"height\""},
        FieldCase{R"({"type": "MeshCollider", "shape": "blob"})", "MeshCollider, field \"shape\": unknown shape \"blob\""},
        FieldCase{R"({"type": "Joint", "swingLimit": 200})", "Joint, field \"swingLimit\": 200 is out of range: must be at most 180"},
        FieldCase{R"({"type": "Joint", "kind": 2})", "Joint, field \"kind\""},
        FieldCase{R"({"type": "Joint", "connectedBody": "Nowhere"})", "Joint, field \"connectedBody\": no object \"Nowhere\""},
        FieldCase{R"({"type": "Animator", "controller": "Nope"})", "Animator, field \"controller\": no animation file anim/Nope.json"},
        FieldCase{R"({"type": "Animator", "speed": -1})", "Animator, field \"speed\""}));

// Freeze flags may be one value for the whole field or a list of three, and a 1 counts as true
// beside real booleans. The 2 in the refusal table shows that other numbers do not pass.
TEST(PhysicsFields, GoodDataLoadsAndFlagsReadEitherWay) {
    Engined e;
    EXPECT_EQ(e.Load(R"({"type": "RigidBody", "mass": 0, "freezePosition": [true, false, 1], "freezeRotation": true},
                         {"type": "Joint", "kind": 1, "lowLimit": -120, "highLimit": 5},
                         {"type": "Animator", "controller": "Scout"})"),
              "");
}

TEST(AnimationFiles, EveryShippedControllerLoads) {
    Engined e;
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(std::filesystem::path(BADGETRAIL_ASSETS) / "anim")) {
        if (f.path().extension() != ".json") continue;
        std::string err;
        // Assets are asked for by name without folder or extension, so anim/Scout.json is loaded
        // as "Scout". EXPECT lets the loop go on, and one run reports every file that fails.
        EXPECT_TRUE(e.engine.assets().Get<AnimController>(f.path().stem().string(), &err)) << err;
        ++n;
    }
    // Without this an empty folder would pass, since the loop would have checked nothing.
    EXPECT_GE(n, 1);
    // The names the game's code plays and sets.
    std::string err;
    auto* transition = e.engine.assets().Get<AnimController>("Transition", &err);
    ASSERT_TRUE(transition) << err;
    // The lookups give an index, and a result below 0 fails. Renaming one of these states or
    // parameters in the asset therefore breaks this test.
    EXPECT_GE(transition->FindState("Expand"), 0);
    EXPECT_GE(transition->FindState("Close"), 0);
    auto* scout = e.engine.assets().Get<AnimController>("Scout", &err);
    ASSERT_TRUE(scout) << err;
    for (const char* p : {"isRunning", "isJump", "isJumping", "isJumped"}) EXPECT_GE(scout->FindParameter(p), 0) << p;
    auto* trampoline = e.engine.assets().Get<AnimController>("Trampoline", &err);
    ASSERT_TRUE(trampoline) << err;
    EXPECT_GE(trampoline->FindParameter("isBounce"), 0);
}

}  // namespace
}  // namespace platform
