#pragma once

namespace platform {

class Component;
class Scene;

// A part of the engine that runs beside the components: physics, the renderer, interface
// events, adverts. Each hook runs at its place in the frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeFixedSteps() {}
    virtual void FixedStep(float dt) {}      // after the components' fixed steps
    virtual void BeforeUpdate() {}           // interface pointer events go here
    virtual void AfterFrame() {}             // after routines and tweens: effects, layout
    virtual void Render() {}
    virtual void ComponentAdded(Component*) {}
    virtual void ComponentRemoved(Component*) {}  // just before it is destroyed
    virtual void SceneUnloading(Scene*) {}
};

}  // namespace platform
