/*
 * Runs the physics on small scenes and checks falling, resting, switching a body's kind, frozen
 * axes and exact repetition. Each scene lives in its own rig, which is stepped a set number of
 * times before positions and velocities are read from the objects. Expected numbers come from
 * geometry and free fall, with tolerances where contact is involved; only the repetition case
 * demands bit equality.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsRig.h"
#include "platform/physics/MeshCollider.h"

namespace platform::testing {
namespace {

// One shape for the falling test. The function adds the collider to a bare object, and restHeight
// assumes ground whose top is at y = 0.
struct RestCase {
    const char* label;
    float restHeight;  // the object's height once it lies on the ground
    void (*addShape)(SceneObject*);
};

// Found by GoogleTest through its name, so failures print the label instead of raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.label; }

class FallAndRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(FallAndRest, ABodyFallsUnderGravityAndSettlesOnTheGround) {
    PhysicsRig rig;
    rig.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* o = rig.engine.CreateObject("Body");
    o->SetPosition({0, 4, 0});
    auto* rb = o->AddComponent<RigidBody>();
    GetParam().addShape(o);
    rig.Steps(10);
    // Ten steps are 0.2 s, in which free fall covers about 0.196. The limit is thus 4 - 0.196 +
    // 0.05, or about 3.854, and the speed by then is near 1.96.
    EXPECT_LT(o->position().y, 4 - 0.5f * 9.81f * 0.2f * 0.2f + 0.05f) << "falls as gravity pulls";
    EXPECT_LT(rb->velocity().y, -1.5f);
    rig.Steps(240);
    EXPECT_NEAR(o->position().y, GetParam().restHeight, 0.03f);
    EXPECT_LT(rb->velocity().Length(), 0.05f);
    EXPECT_NEAR(o->position().x, 0, 0.2f) << "a hard landing may tip it a little, no more";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FallAndRest,
    ::testing::Values(
        RestCase{"box", 0.5f, [](SceneObject* o) { o->AddComponent<BoxCollider>()->size = {1, 1, 1}; }},
        RestCase{"scaled box", 1.0f,
                 [](SceneObject* o) {
                     // The object's scale has to reach the collider: a box of size 1 becomes 2
                     // high and rests with its middle at 1.
                     o->SetLocalScale({2, 2, 2});
                     o->AddComponent<BoxCollider>()->size = {1, 1, 1};
                 }},
        RestCase{"offset sphere", 0.3f,
                 [](SceneObject* o) {
                     auto* s = o->AddComponent<SphereCollider>();
                     s->radius = 0.5f;
                     // The centre sits 0.2 above the object, so a radius of 0.5 leaves the object
                     // itself at 0.3.
                     s->center = {0, 0.2f, 0};
                 }},
        RestCase{"lying capsule", 0.25f,
                 [](SceneObject* o) {
                     auto* c = o->AddComponent<CapsuleCollider>();
                     c->radius = 0.25f;
                     c->height = 1.5f;
                     // Axis 0 is X, which lays the capsule down; it then rests at its radius,
                     // whatever its height.
                     c->direction = 0;
                 }},
        RestCase{"cylinder hull", 0.5f,
                 [](SceneObject* o) {
                     auto* m = o->AddComponent<MeshCollider>();
                     m->mesh.shape = MeshShape::Cylinder;
                     m->mesh.size = {1, 1, 1};
                     m->mesh.segments = 12;
                 }}),
    [](const auto& info) {
        std::string s = info.param.label;
        // GoogleTest allows only letters, digits and underscores in these names, so spaces must
        // go.
        for (char& c : s) if (c == ' ') c = '_';
        return s;
    });

TEST(Bodies, GravityAndKindSwitchAtOnce) {
    PhysicsRig rig;
    RigidBody* rb = rig.BoxBody("Limb", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, false);
    rb->useGravity = false;
    rig.Steps(20);
    EXPECT_FLOAT_EQ(rb->object().position().y, 5) << "weightless";

    rb->SetUseGravity(true);
    rig.Steps(10);
    float y = rb->object().position().y;
    EXPECT_LT(y, 4.9f);

    rb->SetKinematic(true);
    rb->SetVelocity({0, -10, 0});  // a kinematic body ignores velocities
    rig.Steps(10);
    EXPECT_FLOAT_EQ(rb->object().position().y, y) << "kinematic: stays where it is";

    rb->SetKinematic(false);
    rb->SetVelocity({3, 0, 0});
    rig.Steps(1);
    EXPECT_NEAR(rb->velocity().x, 3, 0.01f) << "dynamic again at once, velocity kept";
    // One step of 0.02 s at speed 3 moves it 0.06.
    EXPECT_GT(rb->object().position().x, 0.05f);
}

TEST(Bodies, FrozenAxesHoldStill) {
    PhysicsRig rig;
    // A positive turn about Z lifts the +X side, so downhill is towards -X.
    rig.StaticBox("Ramp", {0, -0.5f, 0}, {20, 1, 20})->SetRotation(Quat::Euler(0, 0, 20));
    RigidBody* rb = rig.BoxBody("Crate", {0, 2, 0}, {1, 1, 1}, false);
    rb->freezePosition = {false, false, true};
    // With all turning frozen the crate must slide without lining up with the slope.
    rb->freezeRotation = AxisFlags::All();
    rig.Steps(100);
    EXPECT_LT(rb->object().position().x, -0.5f) << "slides down the slope";
    EXPECT_FLOAT_EQ(rb->object().position().z, 0);
    EXPECT_LT(Quat::Angle(rb->object().rotation(), Quat::Identity()), 0.01f);
}

// Two runs of the same scene step for step give the same numbers, to the last bit.
TEST(Bodies, ARunRepeatsExactly) {
    // Builds everything afresh for each call, so no state can pass from one run to the next.
    auto run = [] {
        PhysicsRig rig;
        rig.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < 6; ++i)
            boxes.push_back(rig.BoxBody("Box", {0.13f * i, 0.5f + 1.01f * i, 0.07f * i}, {1, 1, 1}, false));
        // Pushed into a leaning stack whose boxes start 0.01 apart, so the result depends on many
        // contacts, where a change in solving order would show.
        RigidBody* pusher = rig.BoxBody("Pusher", {-4, 1, 0}, {1, 2, 2}, true);
        std::vector<float> out;
        for (int s = 0; s < 200; ++s) {
            pusher->MovePosition({-4 + s * 0.03f, 1, 0});
            rig.Steps(1);
        }
        for (auto* b : boxes) {
            Vec3 p = b->object().position();
            Quat q = b->object().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    std::vector<float> a = run(), b = run();
    // Compares 7 floats for each of 6 boxes with plain equality and no tolerance.
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace platform::testing
