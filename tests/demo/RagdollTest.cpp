/*
 * Checks joint limits by running the physics and measuring the poses it leaves. A single rod
 * swings against one joint at a time; then the demonstration figure runs, goes limp and falls,
 * with its joints measured on each limp frame. Split turns a relative rotation into the degrees
 * that both tests compare with the limits. DemoRig builds the engine and the demonstration for the
 * figure and for the pusher, whose touches are read from the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "demo/DemoPusher.h"
#include "demo/DemoRagdoll.h"
#include "demo/Registration.h"
#include "platform/Registration.h"
#include "platform/physics/PhysicsRig.h"
#include "platform/physics/Joint.h"
#include "platform/scenefile/AssetLibrary.h"
#include "platform/scenefile/Template.h"

namespace platform::testing {
namespace {

constexpr float kRad = 180.f / 3.14159265f;

// A rotation split into its turn about `axis` (signed, degrees) and the lean of `axis` itself.
struct SwingTwist {
    float swing = 0, twist = 0;
};
// Projects the vector part of `d` on the axis to get the twist, then takes the twist off to leave
// the swing, so d = swing * twist. A quarter turn about the axis itself has along = w = 0.707,
// which gives twist 90 and swing 0.
SwingTwist Split(Quat d, Vec3 axis) {
    axis = axis.Normalized();
    // A quaternion and its negative are the same rotation; with w at or above zero the twist is
    // read the short way round.
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    float along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
    Quat twist = Quat{axis.x * along, axis.y * along, axis.z * along, d.w}.Normalized();
    Quat swing = d * twist.Inverse();
    SwingTwist out;
    out.twist = 2 * std::atan2(along, d.w) * kRad;
    if (out.twist > 180) out.twist -= 360;
    // Rounding can push w just past 1, where acos would give NaN.
    out.swing = 2 * std::acos(std::min(1.f, std::fabs(swing.w))) * kRad;
    return out;
}

// `swing` matters to the cone case alone; the hinge cases pass 0 and are judged by their twist.
struct HingeCase {
    const char* label;
    JointKind kind;
    float low, high, swing;
    float expected;  // where gravity leaves the rod, degrees about the axis (or its lean)
};
// GoogleTest finds this by argument lookup and prints the label, not the raw bytes, when a case
// fails.
void PrintTo(const HingeCase& c, std::ostream* os) { *os << c.label; }

class JointLimit : public ::testing::TestWithParam<HingeCase> {};

// A rod held to the world at one end, lying level along +z: gravity swings its far end down,
// a positive turn about +x, until the limit holds it.
TEST_P(JointLimit, GravityPushesTheRodUpToItsLimit) {
    const HingeCase& k = GetParam();
    PhysicsRig rig;
    SceneObject* rod = rig.engine.CreateObject("Rod");
    rod->SetPosition({0, 3, 0});
    auto* rb = rod->AddComponent<RigidBody>();
    rb->angularDrag = 3;  // so that a swing inside the range dies down
    auto* cap = rod->AddComponent<CapsuleCollider>();
    // With its centre half a unit along z and a height of 1, the capsule reaches from the rod's
    // origin to z = 1, so the held end is the object's own position.
    cap->radius = 0.05f;
    cap->height = 1;
    cap->direction = 2;
    cap->center = {0, 0, 0.5f};
    auto* j = rod->AddComponent<Joint>();
    j->kind = k.kind;
    // The hinge turns about x, across the rod. The cone's axis is the rod's own length, so its
    // swing is how far the rod leans.
    j->axis = k.kind == JointKind::Hinge ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    j->lowLimit = k.low;
    j->highLimit = k.high;
    j->swingLimit = k.swing;
    j->twistLimit = 5;
    rig.Steps(400);
    ASSERT_TRUE(j->active());
    // The rod starts unrotated, so its rotation now is the whole turn since the start.
    SwingTwist st = Split(rod->rotation(), j->axis);
    float measured = k.kind == JointKind::Hinge ? st.twist : st.swing;
    EXPECT_NEAR(measured, k.expected, 3) << k.label;
    EXPECT_LT(rb->velocity().Length(), 0.05f);
    EXPECT_LT(Vec3::Distance(rod->position(), {0, 3, 0}), 0.02f) << "the anchor holds";
}

// The rod starts at 0 degrees. With a range of -10 to 30 it stops at 30; with -90 to 120 it passes
// no limit and hangs straight down at 90; with -60 to -20 it starts outside the range and has to
// be lifted to -20 against gravity.
INSTANTIATE_TEST_SUITE_P(Joints, JointLimit,
                         ::testing::Values(HingeCase{"hinge stops at its high limit", JointKind::Hinge, -10, 30, 0, 30},
                                           HingeCase{"hinge hangs free inside its range", JointKind::Hinge, -90, 120, 0, 90},
                                           HingeCase{"hinge held below its range", JointKind::Hinge, -60, -20, 0, -20},
                                           HingeCase{"cone leans to its swing limit", JointKind::ConeTwist, 0, 0, 40, 40}),
                         [](const auto& info) {
                             // Test names may not hold spaces, so "cone leans to its swing limit"
                             // becomes cone_leans_to_its_swing_limit.
                             std::string s = info.param.label;
                             for (char& c : s) if (c == ' ') c = '_';
                             return s;
                         });

// The shipped demonstration, as the showcase loads it.
struct DemoRig {
    Engine engine{[] {
        EngineConfig c;
        c.assetsDir = BADGETRAIL_ASSETS;
        return c;
    }()};
    PhysicsWorld* physics = nullptr;
    SceneObject* demo = nullptr;
    DemoRig() {
        // Both sets of component types are registered before the template that uses them is
        // instantiated.
        platform::RegisterComponents(engine.registry());
        ::demo::RegisterComponents(engine.registry());
        engine.CreateScene("Showcase");
        platform::AddSystems(engine);
        physics = engine.system<PhysicsWorld>();
        std::string err;
        const Template* t = engine.assets().Get<Template>("PhysicsDemo", &err);
        // ASSERT macros cannot be used in a constructor. On a failed load `demo` stays null, and
        // each test asserts it before use.
        EXPECT_TRUE(t) << err;
        if (t) demo = engine.Instantiate(*t);
    }
};

class Ragdoll : public ::testing::TestWithParam<float> {};

// Goes limp at a given moment of its run; the joints hold their limits all the way down.
TEST_P(Ragdoll, TheDemoFigureRunsThenFallsWithinItsJointLimits) {
    DemoRig rig;
    ASSERT_TRUE(rig.demo && rig.physics);
    LogCapture log(rig.engine.log());
    SceneObject* figure = rig.demo->FindChild("Figure");
    SceneObject* hips = figure->FindChild("Hips");
    auto* ragdoll = figure->GetComponent<::demo::DemoRagdoll>();
    // Set before the first frame, so the whole run goes by the test's parameter.
    ragdoll->limpAfter = GetParam();
    std::vector<Joint*> joints = figure->GetComponentsInChildren<Joint>();
    ASSERT_EQ(joints.size(), 10u);
    // The rest pose, as the joints took it: each limb's turn and anchor in its parent.
    std::map<Joint*, Quat> rest;
    std::map<Joint*, Vec3> anchorInParent;
    for (Joint* j : joints) {
        // The child's rotation as seen from its parent, so that turning the whole figure changes
        // nothing.
        rest[j] = j->connectedBody->object().rotation().Inverse() * j->object().rotation();
        anchorInParent[j] = j->connectedBody->object().InverseTransformPoint(j->object().TransformPoint(j->anchor));
    }
    // The turn since the rest pose: a joint still at rest gives 0 for both swing and twist.
    auto bend = [&](Joint* j) {
        Quat now = j->connectedBody->object().rotation().Inverse() * j->object().rotation();
        return Split(rest[j].Inverse() * now, j->axis);
    };

    Joint* knee = figure->FindChild("Hips/LegL/ShinL")->GetComponent<Joint>();
    std::vector<float> kneeWhileRunning;
    // Overshoot is negative inside the limits, so the start value must lie below any real reading.
    float worstOver = -1000, worstGap = 0;
    std::string worstJoint;
    std::vector<RigidBody*> limbs = figure->GetComponentsInChildren<RigidBody>();
    std::vector<Vec3> secondToLast;
    // 500 frames of 1/50 s make 10 s; going limp at 2.45 s at the latest leaves over 7 s to fall
    // and settle.
    for (int frame = 0; frame < 500; ++frame) {
        rig.engine.Frame(1.f / 50);
        // Frame 449 ends the ninth second, so the final positions are compared with those one
        // second earlier. The order is that of `limbs`, which the last loop relies on.
        if (frame == 449)
            for (RigidBody* rb : limbs) secondToLast.push_back(rb->object().position());
        // Until it goes limp the figure follows its clip, so only the knee is noted and no limit
        // is judged.
        if (!ragdoll->limp()) {
            kneeWhileRunning.push_back(bend(knee).twist);
            continue;
        }
        for (Joint* j : joints) {
            SwingTwist st = bend(j);
            // Degrees past the nearest limit. A hinge should not lean at all, so its whole swing
            // counts: a twist of 82 against a high limit of 80 with a swing of 1 gives 2.
            float over = j->kind == JointKind::Hinge
                             ? std::max({st.twist - j->highLimit, j->lowLimit - st.twist, st.swing})
                             : std::max(st.swing - j->swingLimit, std::fabs(st.twist) - j->twistLimit);
            if (over > worstOver) { worstOver = over; worstJoint = j->object().name(); }
            // The anchor as the parent carries it, against the anchor on the limb itself; the
            // distance is how far the joint has come apart.
            Vec3 held = j->connectedBody->object().TransformPoint(anchorInParent[j]);
            worstGap = std::max(worstGap, Vec3::Distance(held, j->object().TransformPoint(j->anchor)));
        }
    }
    // While it ran, the knee followed the clip, bending between 5 and 80 degrees.
    ASSERT_FALSE(kneeWhileRunning.empty());
    EXPECT_GT(*std::max_element(kneeWhileRunning.begin(), kneeWhileRunning.end()), 60);
    EXPECT_LT(*std::min_element(kneeWhileRunning.begin(), kneeWhileRunning.end()), 25);
    // Without this, a figure that never went limp would leave both worst values at their start and
    // pass the checks below.
    ASSERT_TRUE(ragdoll->limp());
    EXPECT_TRUE(log.Contains("goes limp"));
    EXPECT_LT(worstOver, 4) << "the joint of " << worstJoint << " passed its limit by " << worstOver << " degrees";
    EXPECT_LT(worstGap, 0.04f) << "the limbs stay joined at their anchors";
    // Lying on the ground, at rest (hardly moved in the last second), nothing sunk through it.
    EXPECT_LT(hips->position().y, 0.45f);
    for (size_t i = 0; i < limbs.size(); ++i) {
        EXPECT_GT(limbs[i]->object().position().y, 0.0f) << limbs[i]->object().name();
        EXPECT_LT(Vec3::Distance(limbs[i]->object().position(), secondToLast[i]), 0.05f) << limbs[i]->object().name();
    }
}

INSTANTIATE_TEST_SUITE_P(LimpMoments, Ragdoll, ::testing::Values(1.9f, 2.0f, 2.25f, 2.45f));

TEST(Demo, ThePusherTouchesEachWallOnceOnItsWayAndTheStackFalls) {
    DemoRig rig;
    ASSERT_TRUE(rig.demo);
    LogCapture log(rig.engine.log());
    SceneObject* top = rig.demo->FindChild("Stack/Crate5");
    float topStart = top->position().y;
    rig.engine.RunFor(2.1, 1.f / 60);  // the first pass, before it turns back
    std::vector<std::string> touched;
    for (const std::string& line : log.lines())
        if (line.rfind("DemoPusher:", 0) == 0) touched.push_back(line);
    // The whole list is compared, so a missed wall, a second touch or a different order fails.
    EXPECT_EQ(touched, (std::vector<std::string>{"DemoPusher: \"Pusher\" touched \"Wall1\" (tag Rock)",
                                                 "DemoPusher: \"Pusher\" touched \"Wall2\" (tag Rock)",
                                                 "DemoPusher: \"Pusher\" touched \"Wall3\" (tag Rock)",
                                                 "DemoPusher: \"Pusher\" touched \"Wall4\" (tag Rock)"}));
    rig.engine.RunFor(3, 1.f / 60);
    EXPECT_LT(top->position().y, topStart - 1.0f) << "the leaning stack toppled";
}

}  // namespace
}  // namespace platform::testing
