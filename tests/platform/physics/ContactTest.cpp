/*
 * Runs an engine and physics world one fixed step at a time and checks which collision begins are
 * reported, to which objects and in what order. The tests build a scene through PhysicsRig, attach
 * small recording components, place or move bodies, and call Steps before reading what the
 * recorders gathered. Lists and counts are compared exactly, so a begin reported twice fails just
 * as a missing one does. Scene unloading is covered too, both between steps and from inside a
 * callback.
 */
#include <gtest/gtest.h>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/RaycastHit.h"
#include "PhysicsRig.h"

namespace platform::testing {
namespace {

enum class Shape { Box, Sphere, Capsule, Hull };

// Each shape reaches at most 0.25 from its centre along x, the direction of travel. With a step of
// 1 the mover stops at x 4.5, so its front is at 4.75 at most, still short of the rock's face at
// 4.975. Larger shapes could overlap the rock at rest and the sweep would no longer be what is
// tested.
void AddShape(SceneObject* o, Shape s) {
    switch (s) {
        case Shape::Box: o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f}; break;
        case Shape::Sphere: o->AddComponent<SphereCollider>()->radius = 0.25f; break;
        case Shape::Capsule: {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->radius = 0.2f;
            c->height = 0.8f;
            c->direction = 2;  // across the path: the capsule's side meets the rock
            break;
        }
        case Shape::Hull: {
            auto* m = o->AddComponent<MeshCollider>();
            m->mesh.shape = MeshShape::Sphere;
            m->mesh.size = {0.5f, 0.5f, 0.5f};
            m->mesh.segments = 8;
            break;
        }
    }
}

struct SweepCase {
    const char* label;
    Shape shape;
    float stepLength;   // travel per fixed step, longer than the rock is thick
    bool rockIsTrigger;
    bool moverIsTrigger;
    int expected;       // collision begins on each side
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SweepCase; failures then show the label instead of raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.label; }

class KinematicSweep : public ::testing::TestWithParam<SweepCase> {};

// The mover's place after every step lies clear of the rock: only a sweep can find it.
TEST_P(KinematicSweep, AThinRockOnTheWayIsTouchedOnce) {
    const SweepCase& k = GetParam();
    PhysicsRig rig;
    SceneObject* rock = rig.StaticBox("Rock1", {5, 0, 0}, {0.05f, 2, 2}, "Rock");
    rock->GetComponent<BoxCollider>()->isTrigger = k.rockIsTrigger;
    auto* rockProbe = rock->AddComponent<ContactProbe>();

    SceneObject* raft = rig.engine.CreateObject("Raft");
    raft->SetTag("Player");
    // Starting 3.5 steps back puts the rock midway between the third and fourth stops. With a step
    // of 1 the stops are 2.5, 3.5, 4.5, 5.5 and so on; with a step of 3 they are -2.5, 0.5, 3.5,
    // 6.5.
    raft->SetPosition({5 - k.stepLength * 3.5f, 0, 0});
    auto* rb = raft->AddComponent<RigidBody>();
    rb->isKinematic = true;
    AddShape(raft, k.shape);
    // Looks the collider up by its base type, so AddShape must have run first.
    raft->GetComponent<Collider>()->isTrigger = k.moverIsTrigger;
    auto* probe = raft->AddComponent<ContactProbe>();

    Vec3 p = raft->position();
    for (int i = 0; i < 8; ++i) {
        p.x += k.stepLength;
        rb->MovePosition(p);
        rig.Steps(1);
        EXPECT_FLOAT_EQ(raft->position().x, p.x) << "the body reaches its move's place in the same step";
    }
    ASSERT_EQ(int(probe->seen.size()), k.expected) << k.label;
    ASSERT_EQ(int(rockProbe->seen.size()), k.expected) << k.label;
    // The trigger cases expect no begins, and their lists have no first entry to read.
    if (k.expected) {
        EXPECT_EQ(probe->seen[0], "Rock1/Rock");
        EXPECT_EQ(rockProbe->seen[0], "Raft/Player");
    }
}

// A trigger on either side turns the expected count to 0, while the other rows vary only the shape
// or the step length.
INSTANTIATE_TEST_SUITE_P(
    Shapes, KinematicSweep,
    ::testing::Values(SweepCase{"box", Shape::Box, 1.0f, false, false, 1},
                      SweepCase{"sphere", Shape::Sphere, 1.0f, false, false, 1},
                      SweepCase{"capsule", Shape::Capsule, 1.0f, false, false, 1},
                      SweepCase{"hull", Shape::Hull, 1.0f, false, false, 1},
                      SweepCase{"fast box", Shape::Box, 3.0f, false, false, 1},
                      SweepCase{"trigger rock", Shape::Box, 1.0f, true, false, 0},
                      SweepCase{"trigger raft", Shape::Sphere, 1.0f, false, true, 0}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "fast box"
        // becomes "fast_box". Labels must stay distinct after the replacement.
        std::string s = info.param.label;
        for (char& c : s) if (c == ' ') c = '_';
        return s;
    });

TEST(Contacts, ABeginIsReportedOncePerTouchAndAgainAfterSeparating) {
    PhysicsRig rig;
    SceneObject* wall = rig.StaticBox("Wall", {2, 0, 0}, {1, 1, 1}, "Rock");
    auto* wallProbe = wall->AddComponent<ContactProbe>();
    RigidBody* mover = rig.BoxBody("Mover", {0, 0, 0}, {1, 1, 1}, true);
    auto* probe = mover->object().AddComponent<ContactProbe>();
    // Into the wall, held there, out, and in again; the wall spans x 1.5 to 2.5.
    const float path[] = {0.4f, 0.8f, 1.2f, 1.2f, 1.3f, 1.2f, 0.2f, 0.2f, 1.1f, 1.1f};
    std::vector<size_t> counts;
    for (float x : path) {
        mover->MovePosition({x, 0, 0});
        rig.Steps(1);
        counts.push_back(probe->seen.size());
    }
    // The probe's list is never cleared, so these are running totals. The mover's front is x +
    // 0.5: 1.3 at the second stop misses the wall, 1.7 at the third enters it, 0.7 at the seventh
    // is clear, and 1.6 at the ninth enters again.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(wallProbe->seen.size(), 2u);
}

TEST(Contacts, BeginsAreDeliveredInTheCollidersCreationOrder) {
    PhysicsRig rig;
    std::vector<std::string> order;
    struct Recorder : Component {
        std::vector<std::string>* out = nullptr;
        // Both sides write to one shared list, which is what makes the order between different
        // objects visible.
        void OnCollisionBegin(const Collision& c) override { out->push_back(object().name() + ">" + c.other->name()); }
    };
    // Three static boxes made in this order, one kinematic body lands on all of them at once.
    for (const char* n : {"B", "A", "C"}) {
        SceneObject* o = rig.StaticBox(n, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        // B, A and C stand at -0.4, 0 and 0.4, all under the lid's span of -1 to 1. Creation order
        // differs from name order, so sorting by name would fail the test.
        o->SetPosition({n[0] == 'A' ? 0.f : n[0] == 'B' ? -0.4f : 0.4f, 0, 0});
        o->AddComponent<Recorder>()->out = &order;
    }
    RigidBody* lid = rig.BoxBody("Lid", {0, 5, 0}, {2, 0.5f, 0.5f}, true);
    lid->object().AddComponent<Recorder>()->out = &order;
    rig.Steps(1);
    // The lid's underside comes to 0.15, below the boxes' tops at 0.25, so one step begins all
    // three contacts. The second step adds nothing, as the lid stays where it is.
    lid->MovePosition({0, 0.4f, 0});
    rig.Steps(2);
    EXPECT_EQ(order, (std::vector<std::string>{"B>Lid", "Lid>B", "A>Lid", "Lid>A", "C>Lid", "Lid>C"}));
}

TEST(Contacts, ABodyMovedByCodeIsFoundWhereItsObjectIs) {
    PhysicsRig rig;
    // The body's collider sits on a child object, and the script moves the parent.
    SceneObject* cart = rig.engine.CreateObject("Cart");
    auto* rb = cart->AddComponent<RigidBody>();
    rb->isKinematic = true;
    SceneObject* chassis = rig.engine.CreateObject("Chassis", cart);
    chassis->SetLocalPosition({0, 0.5f, 0});
    chassis->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* probe = cart->AddComponent<ContactProbe>();
    SceneObject* rock = rig.StaticBox("Rock", {10, 0.5f, 0}, {1, 1, 1}, "Rock");
    rig.Steps(2);

    RaycastHit hit;
    ASSERT_TRUE(rig.physics->Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    // The hit names the child that carries the collider, while the body is the one on its parent.
    EXPECT_EQ(hit.object, chassis);
    EXPECT_EQ(hit.body, rb);

    // No step runs between this move and the two raycasts, so queries have to follow the object's
    // new place immediately.
    cart->SetPosition({20, 0, 0});
    EXPECT_FALSE(rig.physics->Raycast({0, 5, 0}, {0, -1, 0}, 10, hit)) << "nothing is left where the cart was";
    ASSERT_TRUE(rig.physics->Raycast({20, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.object, chassis);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);

    // Moved by code onto the rock: the contact begins there.
    cart->SetPosition({10.2f, 0, 0});
    rig.Steps(1);
    ASSERT_EQ(probe->seen, (std::vector<std::string>{"Rock/Rock"}));
    (void)rock;
}

// Each side of a pair that begins counts; removes itself from the world on its first begin.
struct Unloader : Component {
    int* calls = nullptr;
    void OnCollisionBegin(const Collision&) override {
        // Counting comes before the unload because that call removes the scene this component
        // belongs to; no member is touched afterwards.
        ++*calls;
        engine().UnloadScene(object().scene());
    }
};

TEST(Contacts, ABodyGoneWithItsSceneTouchesNothingAndHearsNothing) {
    PhysicsRig rig("Map");
    rig.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The ground was made while "Map" was active and stays there; what is created from here on
    // belongs to "Level" and goes with it.
    rig.engine.SetActiveScene(rig.engine.CreateScene("Level"));
    RigidBody* box = rig.BoxBody("Box", {0, 3, 0}, {1, 1, 1}, false);
    int calls = 0;
    struct Counter : Component {
        int* calls = nullptr;
        void OnCollisionBegin(const Collision&) override { ++*calls; }
    };
    box->object().AddComponent<Counter>()->calls = &calls;
    rig.Steps(5);
    // The ground has no RigidBody, so it is counted among the static colliders and not here.
    EXPECT_EQ(rig.physics->bodyCount(), 1u);
    ASSERT_TRUE(rig.engine.UnloadScene("Level"));
    EXPECT_EQ(rig.physics->bodyCount(), 0u) << "the body leaves the world with its scene, at once";
    rig.Steps(150);  // it would have landed long ago
    EXPECT_EQ(calls, 0);
    RaycastHit hit;
    ASSERT_TRUE(rig.physics->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name(), "Ground");
    EXPECT_EQ(rig.physics->staticColliderCount(), 1u);
}

TEST(Contacts, ACallbackMayUnloadTheSceneOfTheBodiesStillToBeCalled) {
    PhysicsRig rig("Map");
    rig.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    rig.engine.SetActiveScene(rig.engine.CreateScene("Level"));
    int calls = 0;
    // Two kinematic bodies land on the ground in the same step; the first call unloads both.
    for (float x : {-2.f, 2.f}) {
        RigidBody* b = rig.BoxBody("Box", {x, 3, 0}, {1, 1, 1}, true);
        b->object().AddComponent<Unloader>()->calls = &calls;
    }
    rig.Steps(1);
    // Good only until the next step, in which the callback unloads this scene; later checks look
    // it up again by name.
    auto* level = rig.engine.FindScene("Level");
    for (size_t i = 0; i < level->rootCount(); ++i) {
        auto* rb = level->root(i)->GetComponent<RigidBody>();
        // A height of 0.5 puts the box's underside exactly on the ground's top at 0, and that
        // touch is enough for a begin.
        rb->MovePosition({level->root(i)->position().x, 0.5f, 0});
    }
    rig.Steps(1);
    // Both boxes touched down, but the second belonged to the scene the first call unloaded, so
    // its begin must be dropped.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.engine.FindScene("Level"), nullptr);
    rig.Steps(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.physics->bodyCount(), 0u);
}

}  // namespace
}  // namespace platform::testing
