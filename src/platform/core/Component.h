#pragma once
#include <memory>
#include <string>

#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Engine;
struct Collision;

// Behaviour attached to a scene object. The engine calls the hooks; inactive objects and
// disabled components get no steps.
class Component {
public:
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    SceneObject* objectPtr() const { return object_; }
    Engine& engine() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Its object was destroyed or its scene unloaded; it gets no more calls.
    bool destroyed() const { return destroyed_; }
    // The registered type name, for messages and traces.
    const std::string& typeName() const { return typeName_; }

    // Runs the routine's first step now; later steps on the frames their waits end.
    // Answers a waitable that ends with the routine.
    RoutineDone StartRoutine(Routine routine);
    void StopAllRoutines();

    // The time this component sees: the fixed time inside a fixed step.
    double Now() const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults note that the type has none, so that the frame loop stops calling them.
    virtual void Update() { noUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnCollisionBegin(const Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable seen without a matching OnDisable
    bool destroyed_ = false;
    bool noUpdate_ = false, noFixedUpdate_ = false;
    // Where it sits in the engine's lists of Update and FixedUpdate callers.
    size_t hookIndex_[2] = {static_cast<size_t>(-1), static_cast<size_t>(-1)};
};

}  // namespace platform
