#pragma once
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SceneObject;
class Engine;

// A loaded scene: a named set of root objects.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }
    size_t rootCount() const { return roots_.size(); }
    SceneObject* root(size_t i) const { return roots_[i].get(); }
    // Depth-first over every object of the scene, active or not.
    template <class F>
    void ForEachObject(F&& f) const;
    // Adds an existing tree as a root.
    SceneObject* AddRoot(std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* obj);
    bool loaded() const { return loaded_; }
    // Parents a tree that is not in any scene yet (while a file is being built).
    static void AdoptDetached(SceneObject& parent, std::unique_ptr<SceneObject> child);

private:
    friend class Engine;
    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    bool loaded_ = false;
};

}  // namespace platform

#include "platform/core/SceneObject.h"

namespace platform {
namespace detail {
template <class F>
void Walk(SceneObject* o, F& f) {
    f(o);
    for (size_t i = 0; i < o->childCount(); ++i) Walk(o->child(i), f);
}
}  // namespace detail

template <class F>
void Scene::ForEachObject(F&& f) const {
    for (auto& r : roots_) detail::Walk(r.get(), f);
}
}  // namespace platform
