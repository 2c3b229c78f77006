/*
 * Holds a scene's root objects and passes ownership of whole trees in and out.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace platform {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
Scene::~Scene() = default;

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> obj) {
    SceneObject* raw = obj.get();
    raw->parent_ = nullptr;
    raw->SetSceneRecursive(this);
    roots_.push_back(std::move(obj));
    return raw;
}

// Removes the root without destroying it; its scene pointer stays as it was. Null means obj is not
// a root here.
std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [obj](auto& p) { return p.get() == obj; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> o = std::move(*it);
    roots_.erase(it);
    return o;
}

// Sets no scene pointers; AddRoot does that for a whole tree.
void Scene::AdoptDetached(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    child->parent_ = &parent;
    child->MarkDirty();
    child->RefreshActive(parent.activeInHierarchy_);
    parent.children_.push_back(std::move(child));
}

}  // namespace platform
