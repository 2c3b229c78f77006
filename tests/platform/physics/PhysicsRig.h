#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Collision.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace platform::testing {

// Writes down every collision begin its object receives: "other name/other tag".
struct ContactProbe : Component {
    std::vector<std::string> seen;
    void OnCollisionBegin(const Collision& c) override { seen.push_back(c.other->name() + "/" + c.other->tag()); }
};

// An engine with one scene and the physics world; every frame is one fixed step.
struct PhysicsRig {
    Engine engine;
    PhysicsWorld* physics;
    explicit PhysicsRig(const std::string& scene = "Test") {
        engine.CreateScene(scene);
        physics = engine.AddSystem(std::make_unique<PhysicsWorld>(engine));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
    }
    SceneObject* StaticBox(const std::string& name, Vec3 position, Vec3 size, const std::string& tag = "Untagged") {
        SceneObject* o = engine.CreateObject(name);
        o->SetPosition(position);
        o->SetTag(tag);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    // A body with one box collider of `size`.
    RigidBody* BoxBody(const std::string& name, Vec3 position, Vec3 size, bool kinematic) {
        SceneObject* o = engine.CreateObject(name);
        o->SetPosition(position);
        auto* rb = o->AddComponent<RigidBody>();
        rb->isKinematic = kinematic;
        o->AddComponent<BoxCollider>()->size = size;
        return rb;
    }
};

}  // namespace platform::testing
