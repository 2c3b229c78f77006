/*
 * Implements the nodes of the scene tree: ownership, active state and a world transform computed
 * on demand. Local changes go through MarkDirty, which stamps the object and flags its subtree;
 * the next read of a world value calls UpdateWorld, which brings the ancestors up to date first.
 * Active changes spread down through RefreshActive, which tells the engine only about objects that
 * are in a scene.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {
std::atomic<uint64_t> gNextId{1};
uint64_t gLastStamp = 0;
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)), id_(gNextId++) {}

SceneObject::~SceneObject() {
    // Children first, then our own components: nothing refers upwards into a freed parent.
    children_.clear();
    components_.clear();
}

Engine* SceneObject::engine() const { return scene_ ? &scene_->engine() : Engine::CurrentOrNull(); }

// The engine hears of the component only if the object is already in a scene. The owner and type
// name are set before that call, so they can be read during it.
void SceneObject::Attach(std::unique_ptr<Component> c, const std::string& typeName) {
    c->object_ = this;
    if (!typeName.empty()) c->typeName_ = typeName;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (scene_) scene_->engine().ComponentAttached(raw);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, const std::string& typeName) {
    Component* raw = c.get();
    Attach(std::move(c), typeName);
    return raw;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Combines the object's own flag with its parent's state. Switching a parent off turns an active
// child off too, but the child's activeSelf_ stays true, so it comes back with the parent.
void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    // Parents switch off after their children and on before them.
    if (changed && now && scene_) scene_->engine().ObjectActiveChanged(this, true);
    for (auto& ch : children_) ch->RefreshActive(now);
    if (changed && !now && scene_) scene_->engine().ObjectActiveChanged(this, false);
}

void SceneObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& ch : children_) ch->SetSceneRecursive(s);
}

// Matches one name per level and takes the first child that fits, without going back. If two
// children are called "a" and only the second has a "b", "a/b" gives null. An empty path looks for
// a child with an empty name.
SceneObject* SceneObject::FindChild(const std::string& path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) { next = ch.get(); break; }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

// Hands ownership to the caller and leaves scene_ unchanged. The result is null for an object with
// neither a parent nor a scene.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
        std::unique_ptr<SceneObject> self = std::move(*it);
        v.erase(it);
        parent_ = nullptr;
        return self;
    }
    if (scene_) return scene_->TakeRoot(this);
    return nullptr;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPosition) {
    // Moving an object under itself or its own descendant would make a cycle, so such calls do
    // nothing.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
    // Read before detaching, because these values are computed through the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    std::unique_ptr<SceneObject> self = DetachFromParent();
    if (!self) return;  // not in a world yet: only world objects are moved
    if (newParent) {
        parent_ = newParent;
        SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else if (targetScene) {
        SetSceneRecursive(targetScene);
        targetScene->AddRoot(std::move(self));
    }
    if (keepWorldPosition) {
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        Quat pr = newParent ? newParent->rotation() : Quat::Identity();
        localPos_ = newParent ? newParent->InverseTransformPoint(wp) : wp;
        localRot_ = (pr.Inverse() * wr).Normalized();
        // World scale 2 under a parent of scale 4 gives local scale 0.5. Where the parent's scale
        // is almost 0, the world value is kept to avoid dividing by it.
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    // Needed even when the local values are kept, since a new parent changes the world transform.
    MarkDirty();
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::MarkDirty() {
    // A stamp from one count for all objects: a child's version is the newest on its way up,
    // so a move reaches the whole subtree without visiting it.
    version_ = ++gLastStamp;
    MarkSubtreeDirty();
}

void SceneObject::MarkSubtreeDirty() {
    // Below a dirty object everything is dirty already: a clean child needs a clean parent.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (auto& ch : children_) ch->MarkSubtreeDirty();
}

// Stamps 3 here, 7 on the parent and 5 on the root give 7. Stamps only grow, so any later change
// on this chain gives a higher result.
uint64_t SceneObject::transformVersion() const {
    uint64_t v = version_;
    for (const SceneObject* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

// Cleaning the parent first keeps the rule that a clean object has clean ancestors, which lets
// MarkSubtreeDirty stop early. Children stay dirty until they are read themselves.
void SceneObject::UpdateWorld() const {
    if (!worldDirty_) return;
    Mat4 local = Mat4::TRS(localPos_, localRot_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRot_ = (parent_->worldRot_ * localRot_).Normalized();
        // A plain product per axis that leaves rotation out, so it is only approximate for a
        // turned child under an uneven scale.
        worldScale_ = Vec3::Scale(parent_->worldScale_, localScale_);
    } else {
        world_ = local;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

Vec3 SceneObject::position() const {
    UpdateWorld();
    return {world_.at(0, 3), world_.at(1, 3), world_.at(2, 3)};
}
Quat SceneObject::rotation() const { UpdateWorld(); return worldRot_; }
Vec3 SceneObject::lossyScale() const { UpdateWorld(); return worldScale_; }
const Mat4& SceneObject::localToWorld() const { UpdateWorld(); return world_; }

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quat q) {
    // Undoes the parent's rotation, so that parent * local gives q again.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

}  // namespace platform
