// Physics figures: one fixed step of a world of 200 bodies (50 dynamic crates kept awake by
// 10 kinematic paddles stirring them, 140 static posts and walls; each paddle hit calls a
// component), with the paddles at a walking pace and four times as fast, when every one of
// their moves is longer than they are thick and is swept.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

using namespace platform;

namespace {

struct HitCounter : Component {
    long hits = 0;
    void OnCollisionBegin(const Collision&) override { ++hits; }
};

struct Pen {
    Engine engine;
    PhysicsWorld* physics;
    std::vector<RigidBody*> paddles;
    long step = 0;
    float pace;

    explicit Pen(float pace_) : pace(pace_) {
        engine.CreateScene("Bench");
        physics = engine.AddSystem(std::make_unique<PhysicsWorld>(engine));
        auto box = [&](const char* name, Vec3 p, Vec3 size) {
            SceneObject* o = engine.CreateObject(name);
            o->SetPosition(p);
            o->AddComponent<BoxCollider>()->size = size;
            return o;
        };
        box("Floor", {0, -0.5f, 0}, {24, 1, 24});
        for (int i = 0; i < 4; ++i) {  // the pen's walls
            float s = i < 2 ? 1.f : -1.f;
            if (i % 2) box("Wall", {0, 1, s * 12}, {24, 2, 0.5f});
            else box("Wall", {s * 12, 1, 0}, {0.5f, 2, 24});
        }
        for (int i = 0; i < 135; ++i)  // posts on a grid, the crates bump into them
            box("Post", {-10.5f + 1.5f * (i % 15), 0.5f, -10.5f + 2.4f * (i / 15)}, {0.2f, 1, 0.2f});
        for (int i = 0; i < 50; ++i) {
            SceneObject* o = engine.CreateObject("Crate");
            o->SetPosition({-9 + 0.9f * (i % 20), 0.4f + 1.0f * (i / 20), -6 + 4.f * (i % 3)});
            o->AddComponent<RigidBody>();
            if (i % 2) o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
            else o->AddComponent<SphereCollider>()->radius = 0.3f;
        }
        for (int i = 0; i < 10; ++i) {
            SceneObject* o = engine.CreateObject("Paddle");
            auto* rb = o->AddComponent<RigidBody>();
            rb->isKinematic = true;
            o->AddComponent<BoxCollider>()->size = {0.3f, 0.8f, 3};
            o->AddComponent<HitCounter>();
            paddles.push_back(rb);
        }
        for (int i = 0; i < 100; ++i) Step();  // crates landed and stirred
    }
    void Step() {
        float t = float(step++) * 0.02f;
        for (size_t i = 0; i < paddles.size(); ++i) {
            float a = t * 0.7f * pace + float(i) * 0.63f;
            float r = 2.5f + 0.7f * float(i);
            paddles[i]->MovePosition({r * std::cos(a), 0.4f, r * std::sin(a)});
            paddles[i]->MoveRotation(Quat::Euler(0, -a * 57.3f, 0));
        }
        physics->FixedStep(0.02f);
    }
};

void BM_PhysicsStep200Bodies(benchmark::State& state) {
    Pen pen(float(state.range(0)));
    for (auto _ : state) pen.Step();
    long hits = 0;
    for (auto* p : pen.paddles) hits += p->object().GetComponent<HitCounter>()->hits;
    state.counters["bodies"] = double(pen.physics->bodyCount() + pen.physics->staticColliderCount());
    state.counters["awake"] = [&] {
        double n = 0;
        for (size_t i = 0; i < pen.engine.activeScene()->rootCount(); ++i)
            if (auto* rb = pen.engine.activeScene()->root(i)->GetComponent<RigidBody>(); rb && !rb->isKinematic && !rb->sleeping()) ++n;
        return n;
    }();
    state.counters["begins/step"] = double(hits) / double(pen.step);
}
BENCHMARK(BM_PhysicsStep200Bodies)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
