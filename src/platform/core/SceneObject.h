#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

class Scene;
class Engine;

// A node of the scene graph: name, tag, active flag, transform and components.
// Children are owned by their parent, roots by their scene.
class SceneObject {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    uint64_t id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Destroy was asked for; the object goes at the end of the frame.
    bool destroying() const { return destroying_; }
    // Expires when the object is gone, for holders that may outlive it.
    std::weak_ptr<void> lifeToken() const { return life_; }

    Scene* scene() const { return scene_; }
    Engine* engine() const;

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return children_[i].get(); }
    // Finds a descendant by a path of names, "a/b/c" (active or not).
    SceneObject* FindChild(const std::string& path) const;
    // Path of names from the scene root, "Root/Panel/Button".
    std::string path() const;
    // Moves this object under `parent` (or to the root of the parent's scene when null).
    void SetParent(SceneObject* parent, bool keepWorldPosition = true);
    bool IsChildOf(const SceneObject* ancestor) const;

    // Local transform.
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPos_ = p; MarkDirty(); }
    void SetLocalRotation(Quat q) { localRot_ = q.Normalized(); MarkDirty(); }
    void SetLocalScale(Vec3 s) { localScale_ = s; MarkDirty(); }
    Vec3 localEulerAngles() const { return localRot_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

    // World transform.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    const Mat4& localToWorld() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return localToWorld().Inverse().MultiplyPoint3x4(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    // Changes whenever the world transform does, so that followers (bodies) can tell what
    // moved: the latest stamp of a local change on the way up to the root.
    uint64_t transformVersion() const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), "");
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c, const std::string& typeName);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its children depth-first; inactive objects skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Scene;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> c, const std::string& typeName);
    void MarkDirty();
    void MarkSubtreeDirty();
    void UpdateWorld() const;
    void RefreshActive(bool parentActive);
    void SetSceneRecursive(Scene* s);
    std::unique_ptr<SceneObject> DetachFromParent();

    std::string name_;
    std::string tag_ = "Untagged";
    uint64_t id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    mutable Mat4 world_;
    mutable Quat worldRot_;
    mutable Vec3 worldScale_{1, 1, 1};
    uint64_t version_ = 0;
};

}  // namespace platform
