/*
 * Checks scene objects: how transforms combine through parents, how objects and components are
 * found, and in which order lifecycle hooks run. Hook order is read from a shared list of strings
 * that probe components append to, compared as a whole so that an extra or missing call fails too.
 * The remaining cases hold the cached component cast to the answers of dynamic_cast and check that
 * a transform's version follows its ancestors. Lists that probes write to must be declared before
 * the engine, since tearing it down still runs hooks.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace platform;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Stays silent until log is set, so hooks that run before that leave no trace. An empty tag gives
// entries such as ":start".
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Say(const char* what) { if (log) log->push_back(tag + ":" + what); }
    void Awake() override { Say("awake"); }
    void OnEnable() override { Say("enable"); }
    void Start() override { Say("start"); }
    void Update() override { Say("update"); }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
};
}  // namespace

TEST(Transform, WorldAndLocalFollowTheParent) {
    Engine e;
    e.CreateScene("S");
    SceneObject* p = e.CreateObject("P");
    SceneObject* c = e.CreateObject("C", p);
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalRotation(Quat::Euler(0, 90, 0));
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    // The parent's scale makes (0, 0, 1) into (0, 0, 2), its quarter turn about Y swings that to
    // (2, 0, 0), and its position adds 10.
    ExpectNear(c->position(), {12, 0, 0});
    c->SetPosition({10, 5, 0});
    // The way back: 5 above the parent, divided by its scale of 2, is 2.5.
    ExpectNear(c->localPosition(), {0, 2.5f, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
}

TEST(Transform, SetParentKeepsOrTakesOverTheWorldPlace) {
    Engine e;
    e.CreateScene("S");
    SceneObject* a = e.CreateObject("A");
    SceneObject* b = e.CreateObject("B");
    SceneObject* x = e.CreateObject("X");
    b->SetLocalPosition({5, 0, 0});
    b->SetLocalScale({2, 1, 1});
    x->SetLocalPosition({1, 1, 1});
    // With true the world place stays, so the local x becomes (1 - 5) / 2 = -2, the value the next
    // step carries over.
    x->SetParent(b, true);
    ExpectNear(x->position(), {1, 1, 1});
    x->SetParent(a, false);
    ExpectNear(x->localPosition(), {-2, 1, 1});  // local values kept from under b
    x->SetParent(b, false);
    ExpectNear(x->position(), {5 - 4, 1, 1});  // b's scale applies to the kept local values
}

TEST(SceneGraph, FindsActiveObjectsByExactName) {
    Engine e;
    e.CreateScene("S");
    SceneObject* a = e.CreateObject("GameScripts");
    SceneObject* hidden = e.CreateObject("Hidden");
    e.CreateObject("Child", hidden);
    hidden->SetActive(false);
    EXPECT_EQ(e.Find("GameScripts"), a);
    EXPECT_EQ(e.Find("gamescripts"), nullptr);
    EXPECT_EQ(e.Find("Hidden"), nullptr);
    EXPECT_EQ(e.Find("Child"), nullptr);  // inactive through its parent
}

TEST(SceneGraph, ComponentLookupSearchesSelfThenChildrenDepthFirst) {
    Engine e;
    e.CreateScene("S");
    SceneObject* root = e.CreateObject("R");
    SceneObject* a = e.CreateObject("A", root);
    SceneObject* a1 = e.CreateObject("A1", a);
    SceneObject* b = e.CreateObject("B", root);
    Probe* pa1 = a1->AddComponent<Probe>();
    Probe* pb = b->AddComponent<Probe>();
    // Depth first means A's whole branch is searched before B, so the deeper A1 wins over the
    // nearer B.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pa1);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pb);
    // Passing true also searches inactive objects, which brings A1 back into view.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), pa1);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    // The search upwards begins at the object itself, and finds it here although its parent is
    // inactive.
    EXPECT_EQ(a1->GetComponentInParent<Probe>(), pa1);
}

TEST(Lifecycle, HooksRunInOrderAndInactiveObjectsGetNoSteps) {
    std::vector<std::string> log;
    Engine e;
    e.CreateScene("S");
    SceneObject* o = e.CreateObject("O");
    Probe* p = o->AddComponent<Probe>();
    (void)p;
    o->GetComponent<Probe>()->log = &log;  // hooks before this are not logged
    e.Frame(1 / 60.f);
    o->SetActive(false);
    e.Frame(1 / 60.f);
    o->SetActive(true);
    e.Frame(1 / 60.f);
    e.Destroy(o);
    EXPECT_NE(e.Find("O"), nullptr);  // deferred to the end of the frame
    e.Frame(1 / 60.f);
    EXPECT_EQ(e.Find("O"), nullptr);
    // Frame 1 gives start and update, switching off gives disable, and frame 2 adds nothing.
    // Switching on gives enable without a second start. The last frame still updates the object
    // before its disable and destroy.
    std::vector<std::string> want = {":start", ":update", ":disable", ":enable", ":update", ":update", ":disable", ":destroy"};
    EXPECT_EQ(log, want);
}

TEST(Lifecycle, StartComesAfterEveryObjectOfTheSceneIsAwake) {
    std::vector<std::string> log;  // outlives the engine, which tears the objects down
    Engine e;
    e.CreateScene("S");
    // Built outside any scene so that log and tag can be set before Awake runs; CreateObject
    // followed by AddComponent would already have run it.
    SceneObject* root = new SceneObject("Root");
    auto* a = root->AddComponent<Probe>();
    a->log = &log;
    a->tag = "a";
    auto child = std::make_unique<SceneObject>("Child");
    auto* b = child->AddComponent<Probe>();
    b->log = &log;
    b->tag = "b";
    Scene::AdoptDetached(*root, std::move(child));
    e.activeScene()->AddRoot(std::unique_ptr<SceneObject>(root));
    // Must come after the tree is complete and in its scene. The expected list shows each phase
    // going through both objects, parent first, before the next phase begins.
    e.AwakeTree(root);
    e.Frame(1 / 60.f);
    std::vector<std::string> want = {"a:awake", "b:awake", "a:enable", "b:enable", "a:start", "b:start", "a:update", "b:update"};
    EXPECT_EQ(log, want);
}

namespace {
// A polymorphic base with data of its own, listed first in Mixed, pushes the Component part away
// from the start of the object.
struct Side {
    virtual ~Side() = default;
    int side = 7;
};
struct Base : Component {};
struct Mixed : Side, Base {};  // its Component is not at the start of the object
struct Other : Component {};
}  // namespace

// The remembered cast gives dynamic_cast's answer every time, for hits, misses and offsets.
TEST(SceneGraph, ComponentCastAgreesWithDynamicCast) {
    Mixed m;
    Other o;
    Base b;
    // The first round may have to work an answer out; later rounds ask again for the same pairs
    // and must get the same pointer.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (Component* c : std::initializer_list<Component*>{&m, &o, &b}) {
            EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
            EXPECT_EQ(ComponentCast<Mixed>(c), dynamic_cast<Mixed*>(c));
            EXPECT_EQ(ComponentCast<Other>(c), dynamic_cast<Other*>(c));
            EXPECT_EQ(ComponentCast<const Mixed>(static_cast<const Component*>(c)), dynamic_cast<const Mixed*>(c));
        }
    }
    // Reading the field shows that the pointer was adjusted to the start of Mixed, as an
    // unadjusted one would read other memory.
    EXPECT_EQ(ComponentCast<Mixed>(static_cast<Component*>(&m))->side, 7);
    EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(nullptr)), nullptr);
}

// Followers (bodies, the renderer's quiet statics) tell a move by the version: every move of
// an object or of anything above it must change it, read or not in between, and a move
// elsewhere must not.
TEST(Transform, AVersionChangesWithEveryMoveOnTheWayUp) {
    Engine e;
    e.CreateScene("S");
    SceneObject* root = e.CreateObject("Root");
    SceneObject* mid = e.CreateObject("Mid", root);
    SceneObject* leaf = e.CreateObject("Leaf", mid);
    SceneObject* other = e.CreateObject("Other");
    uint64_t seen = leaf->transformVersion();
    // Compares with the version seen at the last call and then remembers the new one, so each call
    // answers only for what happened since the previous call.
    auto moved = [&] {
        uint64_t now = leaf->transformVersion();
        bool changed = now != seen;
        seen = now;
        return changed;
    };
    root->SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(moved());
    root->SetLocalPosition({2, 0, 0});  // again before anything read the world place
    EXPECT_TRUE(moved());
    ExpectNear(leaf->position(), {2, 0, 0});
    other->SetLocalPosition({5, 0, 0});
    EXPECT_FALSE(moved());
    mid->SetLocalScale({2, 2, 2});
    EXPECT_TRUE(moved());
    // Keeps the world place by default: at x = 2 below a parent at 5, the local x becomes -3. That
    // is why moving the parent to 6 later puts the leaf at 3.
    leaf->SetParent(other);
    EXPECT_TRUE(moved());
    ExpectNear(leaf->position(), {2, 0, 0});
    root->SetLocalPosition({9, 0, 0});
    EXPECT_FALSE(moved()) << "no longer below Root";
    other->SetLocalPosition({6, 0, 0});
    EXPECT_TRUE(moved());
    ExpectNear(leaf->position(), {3, 0, 0});
}
