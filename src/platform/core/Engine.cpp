/*
 * Runs the game loop over loaded scenes, their object trees and the components on them. Components
 * enter through AwakeTrees or ComponentAttached, which give them slots in the hook lists, and
 * leave through DetachComponents, which clears those slots. Frame walks the lists between
 * finishing queued scene loads at its start and freeing destroyed objects at its end. Loads, Start
 * calls and destroys are queued, so component code may ask for them in mid-step while the loops
 * keep valid positions.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "platform/services/Services.h"

namespace platform {

namespace {
// The newest engine. Each engine keeps its predecessor in previous_, so engines have to end in the
// reverse order of their creation.
Engine* gCurrent = nullptr;
// Slack for rounding in summed times: 0.0199995 still counts as a full step of 0.02.
constexpr double kTimeEpsilon = 1e-6;

// Allows 1 to 64 letters, digits, underscores and hyphens. With no dot or slash, a name cannot
// point outside the scene directories: "Level_2" passes, "a/b" does not.
bool ValidSceneName(const std::string& n) {
    if (n.empty() || n.size() > 64) return false;
    return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Children come before their parent, so teardown of a child still finds the parent's components in
// place.
template <class F>
void ForSubtreePostOrder(SceneObject* o, F& f) {
    for (size_t i = 0; i < o->childCount(); ++i) ForSubtreePostOrder(o->child(i), f);
    f(o);
}
// The child count is read after f has run on the parent, so children that f adds are visited too.
template <class F>
void ForSubtree(SceneObject* o, F& f) {
    f(o);
    for (size_t i = 0; i < o->childCount(); ++i) ForSubtree(o->child(i), f);
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    previous_ = gCurrent;
    gCurrent = this;
    random_.Seed(config_.seed);
    screen_.width = config_.width;
    screen_.height = config_.height;
    screen_.devRun = config_.devRun;
    Services::Bind(&log_, &settings_, &screen_, &random_, &input_);
    // The maker runs after the services are bound and this engine is current, so the parts can use
    // both while they are built.
    if (EngineParts::Maker make = EngineParts::maker()) {
        parts_ = make(*this);
        registry_ = &parts_->registry();
        assets_ = &parts_->assets();
        tweens_ = &parts_->tweens();
    }
    log_.AddSink([this](std::string_view line) {
        if (trace_.enabled()) trace_.Write("log", {{"text", std::string(line)}});
    });
    // A null v is traced as JSON null. Anything other than an int32_t has to be a string, because
    // std::get throws on another alternative.
    settings_.onWrite = [this](const std::string& key, const Settings::Value* v) {
        if (!trace_.enabled()) return;
        nlohmann::json value = nullptr;
        if (v) {
            if (auto* i = std::get_if<int32_t>(v)) value = *i;
            else value = std::get<std::string>(*v);
        }
        trace_.Write("settings", {{"key", key}, {"value", value}});
    };
}

// Scenes go first because their teardown calls component hooks and systems, which need the rest of
// the engine. The objects are then freed while routines, parts and systems still exist, and only
// at the end do the services return to the previous engine.
Engine::~Engine() {
    while (!scenes_.empty()) UnloadScene(scenes_.back().get());
    graveyard_.clear();
    routines_.StopAll();
    if (parts_) parts_->KillTweens();
    systems_.clear();
    gCurrent = previous_;
    if (previous_) {
        Services::Bind(&previous_->log_, &previous_->settings_, &previous_->screen_, &previous_->random_, &previous_->input_);
    } else {
        Services::Unbind();
    }
}

// Needs a living engine; CurrentOrNull is for callers that may run without one.
Engine& Engine::Current() { return *gCurrent; }
Engine* Engine::CurrentOrNull() { return gCurrent; }

// ---- scenes ----

Scene* Engine::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(*this, name));
    Scene* s = scenes_.back().get();
    s->loaded_ = true;
    if (!active_) active_ = s;
    trace_.Write("scene-loaded", {{"name", name}});
    return s;
}

// The first match wins, and the extra directories come before the assets, so they can replace a
// scene. For "Hub" and an extra directory "more" the order is more/Hub.json, more/scenes/Hub.json,
// then scenes/Hub.json under the assets. A file system error counts as no file.
std::filesystem::path Engine::SceneFile(const std::string& name) const {
    if (!ValidSceneName(name)) return {};
    std::error_code ec;
    for (auto& d : config_.extraSceneDirs) {
        auto p = d / (name + ".json");
        if (std::filesystem::is_regular_file(p, ec)) return p;
        p = d / "scenes" / (name + ".json");
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    auto p = config_.assetsDir / "scenes" / (name + ".json");
    if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

// Only queues the request; the caller learns the outcome from the returned object, which a later
// CompletePendingLoads fills in.
std::shared_ptr<SceneLoad> Engine::LoadSceneAdditive(const std::string& name) {
    auto op = std::make_shared<SceneLoad>(name);
    pendingLoads_.push_back(op);
    return op;
}

void Engine::CompletePendingLoads() {
    if (pendingLoads_.empty()) return;
    // The queue is taken out first, so a load requested from an Awake below waits for the next
    // frame.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& op : loads) {
        // A failed load is also marked done, so that a waiter does not wait forever.
        auto fail = [&](const std::string& msg) {
            op->failed_ = true;
            op->error_ = msg;
            op->done_ = true;
            log_.Error(msg);
        };
        if (!ValidSceneName(op->name_)) { fail("cannot load scene \"" + op->name_ + "\": not a scene name"); continue; }
        auto file = SceneFile(op->name_);
        if (file.empty()) { fail("cannot load scene \"" + op->name_ + "\": no scene file " + op->name_ + ".json"); continue; }
        if (!parts_) { fail("cannot load scene \"" + op->name_ + "\": this engine reads no scene files"); continue; }
        std::string err;
        std::vector<std::unique_ptr<SceneObject>> roots;
        // The objects are built before the scene is created, so a bad file leaves no half-loaded
        // scene behind.
        if (!parts_->BuildScene(file, roots, err)) {
            fail("cannot load scene \"" + op->name_ + "\": " + err);
            continue;
        }
        scenes_.push_back(std::make_unique<Scene>(*this, op->name_));
        Scene* s = scenes_.back().get();
        std::vector<SceneObject*> rawRoots;
        // All roots join the scene before the first Awake, so an Awake can find objects from the
        // other trees.
        for (auto& r : roots) rawRoots.push_back(s->AddRoot(std::move(r)));
        s->loaded_ = true;
        if (!active_) active_ = s;
        op->scene_ = s;
        trace_.Write("scene-loaded", {{"name", op->name_}});
        AwakeTrees(rawRoots);
        op->done_ = true;
    }
}

bool Engine::UnloadScene(const std::string& name) { return UnloadScene(FindScene(name)); }

bool Engine::UnloadScene(Scene* scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& p) { return p.get() == scene; });
    if (!scene || it == scenes_.end()) return false;
    ClearScene(scene);
    std::string name = scene->name();
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(std::find(scenes_.begin(), scenes_.end(), nullptr));
    trace_.Write("scene-unloaded", {{"name", name}});
    // The longest-loaded scene that remains becomes active, or none if this was the last.
    if (active_ == scene) {
        active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        if (active_) trace_.Write("scene-active", {{"name", active_->name()}});
    }
    // The objects stay allocated until the frame ends: the caller may be one of them.
    graveyard_.push_back(std::move(owned));
    return true;
}

void Engine::ClearScene(Scene* s) {
    // Systems hear of the unloading while the scene's components are still attached.
    for (auto& sys : systems_) sys->SceneUnloading(s);
    // Deferred destroys inside this scene go with it.
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [s](SceneObject* o) { return o->scene() == s; }),
                          pendingDestroy_.end());
    // Walked by index because an OnDestroy may add roots; those are then detached as well.
    for (size_t i = 0; i < s->roots_.size(); ++i) DetachComponents(s->roots_[i].get());
}

Scene* Engine::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

// The pointer is matched against the loaded scenes before it is read, so null or an unloaded scene
// just answers false.
bool Engine::SetActiveScene(Scene* scene) {
    if (!scene || std::none_of(scenes_.begin(), scenes_.end(), [scene](auto& p) { return p.get() == scene; })) return false;
    active_ = scene;
    trace_.Write("scene-active", {{"name", scene->name()}});
    return true;
}

// ---- objects ----

SceneObject* Engine::Find(const std::string& name) const {
    SceneObject* found = nullptr;
    std::function<bool(SceneObject*)> walk = [&](SceneObject* o) {
        // An inactive object hides its whole subtree, so the walk stops here.
        if (!o->activeInHierarchy()) return false;
        if (o->name() == name) { found = o; return true; }
        for (size_t i = 0; i < o->childCount(); ++i)
            if (walk(o->child(i))) return true;
        return false;
    };
    for (auto& s : scenes_)
        for (auto& r : s->roots_)
            if (walk(r.get())) return found;
    return nullptr;
}

// A parent counts only if it is in a scene; otherwise the object becomes a root of the active
// scene. With no scene loaded, "Untitled" is created and becomes active.
SceneObject* Engine::CreateObject(const std::string& name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(name);
    SceneObject* raw = o.get();
    if (parent && parent->scene_) {
        Scene::AdoptDetached(*parent, std::move(o));
        raw->SetSceneRecursive(parent->scene_);
    } else {
        Scene* s = active_ ? active_ : CreateScene("Untitled");
        s->AddRoot(std::move(o));
    }
    return raw;
}

SceneObject* Engine::Instantiate(const Template& tmpl, SceneObject* parent) {
    // This text is logged when there are no parts; otherwise BuildTemplate supplies the message.
    std::string err = "this engine reads no templates";
    auto tree = parts_ ? parts_->BuildTemplate(tmpl, err) : nullptr;
    if (!tree) {
        log_.Error(err);
        return nullptr;
    }
    SceneObject* raw = tree.get();
    if (parent && parent->scene_) {
        Scene::AdoptDetached(*parent, std::move(tree));
        raw->SetSceneRecursive(parent->scene_);
    } else {
        Scene* s = active_ ? active_ : CreateScene("Untitled");
        s->AddRoot(std::move(tree));
    }
    // Comes after the tree is placed, so that Awake already sees its scene and parent.
    AwakeTree(raw);
    return raw;
}

// Placement happens after Instantiate has run Awake and OnEnable, so those hooks see the
// template's own position. Start is only queued by then and sees the given one.
SceneObject* Engine::Instantiate(const Template& tmpl, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* o = Instantiate(tmpl, parent);
    if (o) {
        o->SetPosition(position);
        o->SetRotation(rotation);
    }
    return o;
}

void Engine::EnableAndQueueStart(Component* c) {
    // Set before the call so that a component disabling itself inside OnEnable still gets its
    // OnDisable. It is queued all the same, and RunPendingStarts passes over it.
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart_.push_back(c);
}

void Engine::AwakeTree(SceneObject* root) { AwakeTrees({root}); }

void Engine::AwakeTrees(const std::vector<SceneObject*>& roots) {
    // Every component of the trees is awake before any of them is enabled or starts.
    std::vector<Component*> comps;
    // Components that are already awake are left out, so none gets a second pair of hook slots.
    auto collect = [&](SceneObject* o) { for (auto& c : o->components_) if (!c->awoken_) comps.push_back(c.get()); };
    for (SceneObject* root : roots) ForSubtree(root, collect);
    // The trees take their slots before any Awake runs, so components added by an Awake are called
    // after them.
    for (Component* c : comps) AddToHooks(c);
    for (Component* c : comps) { c->awoken_ = true; c->Awake(); }
    for (Component* c : comps)
        if (!c->destroyed_ && c->isActiveAndEnabled()) EnableAndQueueStart(c);
    // Systems are told of disabled and inactive components too.
    for (Component* c : comps)
        for (auto& sys : systems_) sys->ComponentAdded(c);
}

void Engine::ComponentAttached(Component* c) {
    // A component added at run time to an object that is in the world.
    if (c->awoken_) return;
    AddToHooks(c);
    c->awoken_ = true;
    c->Awake();
    if (c->isActiveAndEnabled()) EnableAndQueueStart(c);
    for (auto& sys : systems_) sys->ComponentAdded(c);
}

// Handles this object's own components and does not visit its children. Deactivation ends their
// routines for good, while disabling a single component leaves its routines running.
void Engine::ObjectActiveChanged(SceneObject* obj, bool nowActive) {
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (!c->awoken_) continue;
        if (nowActive) {
            if (c->enabled_ && !c->enabledCalled_) EnableAndQueueStart(c);
        } else {
            routines_.StopAll(c);
            if (c->enabledCalled_) { c->enabledCalled_ = false; c->OnDisable(); }
        }
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    // On an inactive object the new flag simply waits until ObjectActiveChanged reads it.
    if (!c->awoken_ || !c->object_->activeInHierarchy()) return;
    if (c->enabled_ && !c->enabledCalled_) {
        EnableAndQueueStart(c);
    } else if (!c->enabled_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

// The whole subtree is marked, so a later Destroy of a child does nothing and StartRoutine refuses
// new routines. Until the flush the objects stay in the scene and still get their updates.
void Engine::Destroy(SceneObject* obj) {
    if (!obj || obj->destroying_) return;
    auto mark = [](SceneObject* o) { o->destroying_ = true; };
    ForSubtree(obj, mark);
    pendingDestroy_.push_back(obj);
}

void Engine::DetachComponents(SceneObject* root) {
    auto detach = [this](SceneObject* o) {
        for (auto& cp : o->components_) {
            Component* c = cp.get();
            if (c->destroyed_) continue;
            // Set before the hooks run, so a nested teardown passes over this component.
            c->destroyed_ = true;
            routines_.StopAll(c);
            // A component that never had Awake gets neither OnDisable nor OnDestroy.
            if (c->awoken_) {
                if (c->enabledCalled_) { c->enabledCalled_ = false; c->OnDisable(); }
                c->OnDestroy();
                for (auto& sys : systems_) sys->ComponentRemoved(c);
            }
            routines_.StopAll(c);  // OnDestroy may have started one
            for (int h : {kUpdate, kFixedUpdate}) {
                size_t& at = c->hookIndex_[h];
                if (at < hooks_[h].size() && hooks_[h][at] == c) {
                    // The slot is emptied, not erased: Frame may be walking this list, and the
                    // other components' stored indices must stay right.
                    hooks_[h][at] = nullptr;
                    hooksHaveHoles_ = true;
                }
                at = static_cast<size_t>(-1);
            }
            pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
        }
    };
    ForSubtreePostOrder(root, detach);
}

void Engine::DestroyNow(SceneObject* obj) {
    // Runs while the tree is still attached, so OnDestroy can reach its parent and scene.
    DetachComponents(obj);
    std::unique_ptr<SceneObject> owned = obj->DetachFromParent();
    owned.reset();
}

void Engine::FlushDestroyed() {
    // Repeats because an OnDestroy may queue further destroys.
    while (!pendingDestroy_.empty()) {
        auto list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Only the outermost objects are destroyed, since freeing a parent frees its children and
        // would leave their pointers dangling. If B is queued and then its parent A, B finds A in
        // the set and only A is kept.
        std::unordered_set<SceneObject*> set(list.begin(), list.end());
        std::vector<SceneObject*> tops;
        for (SceneObject* o : list) {
            bool underOther = false;
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (set.count(p)) { underOther = true; break; }
            if (!underOther) tops.push_back(o);
        }
        for (SceneObject* o : tops) DestroyNow(o);
    }
    graveyard_.clear();
    if (hooksHaveHoles_) CompactHooks();
}

// A new component goes into both lists; whether its type has the hook shows only at the first
// call.
void Engine::AddToHooks(Component* c) {
    for (int h : {kUpdate, kFixedUpdate}) {
        c->hookIndex_[h] = hooks_[h].size();
        hooks_[h].push_back(c);
    }
}

// Shifts the remaining entries down in order and renumbers them. For Update, [A, null, B, C] with
// C marked noUpdate_ becomes [A, B], with B at index 1 and C at no index. It must not run while
// Frame walks a list, because entries move.
void Engine::CompactHooks() {
    for (int h : {kUpdate, kFixedUpdate}) {
        auto& list = hooks_[h];
        size_t w = 0;
        for (Component* c : list) {
            if (!c) continue;
            if (h == kUpdate ? c->noUpdate_ : c->noFixedUpdate_) {
                c->hookIndex_[h] = static_cast<size_t>(-1);
                continue;
            }
            c->hookIndex_[h] = w;
            list[w++] = c;
        }
        list.resize(w);
    }
    hooksHaveHoles_ = false;
}

// ---- the frame ----

void Engine::RunPendingStarts() {
    // Repeats until the queue stays empty, so objects created by a Start are started in the same
    // pass.
    while (!pendingStart_.empty()) {
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : list) {
            // One component can be queued twice, which started_ catches. One that is inactive now
            // is dropped and queued again when it is next enabled.
            if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::Frame(float dt) {
    time_.deltaTime = dt;
    trace_.SetClock(time_.time, time_.frameCount);
    CompletePendingLoads();
    input_.BeginFrame();
    RunPendingStarts();

    for (auto& s : systems_) s->BeforeFixedSteps();
    fixedAccumulator_ += dt;
    int steps = 0;
    const float fixed = time_.fixedDeltaTime;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. With at most 8
    // steps, a frame of 0.5 runs 0.16 and the remaining 0.34 is cleared below.
    while (fixedAccumulator_ + kTimeEpsilon >= fixed && steps < config_.maxFixedStepsPerFrame) {
        time_.inFixedStep = true;
        time_.fixedTime += fixed;
        const auto& fixedList = hooks_[kFixedUpdate];
        // The count is fixed before the loop and entries are read by index, because a FixedUpdate
        // may add components and make the list reallocate.
        size_t n = fixedList.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedList[i];
            if (c && !c->noFixedUpdate_ && c->started_ && c->enabled_ && c->object_->activeInHierarchy()) {
                c->FixedUpdate();
                // The default hook has just marked the type as having none, so this asks for
                // compaction at the end of the frame.
                if (c->noFixedUpdate_) hooksHaveHoles_ = true;
            }
        }
        for (auto& s : systems_) s->FixedStep(fixed);
        time_.inFixedStep = false;
        fixedAccumulator_ -= fixed;
        ++steps;
        // Lets components created in this step take part in the next one.
        RunPendingStarts();
    }
    // Time that did not fit into the allowed steps is dropped, not carried over.
    if (steps == config_.maxFixedStepsPerFrame && fixedAccumulator_ > fixed) fixedAccumulator_ = 0;

    for (auto& s : systems_) s->BeforeUpdate();
    const auto& updateList = hooks_[kUpdate];
    // Components added during an Update lie beyond this count and wait for the next frame, where
    // their Start comes first.
    size_t n = updateList.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList[i];
        if (c && !c->noUpdate_ && c->started_ && c->enabled_ && c->object_->activeInHierarchy()) {
            c->Update();
            if (c->noUpdate_) hooksHaveHoles_ = true;
        }
    }
    routines_.ResumeDue(time_);
    if (parts_) parts_->AdvanceTweens(time_.time);
    for (auto& s : systems_) s->AfterFrame();
    // Comes after all hooks and systems, so objects destroyed earlier in the frame stay valid for
    // them.
    FlushDestroyed();

    // The clock moves last, so everything in one frame sees the same frame time.
    time_.time += dt;
    ++time_.frameCount;
}

void Engine::Render() {
    for (auto& s : systems_) s->Render();
}

void Engine::RunFor(double seconds, float dt) {
    // Whole frames only, so the end may be overshot: 1 second at 0.3 runs four frames. dt has to
    // be above zero, or the end is never reached.
    double end = time_.time + seconds;
    while (time_.time + kTimeEpsilon < end) Frame(dt);
}

}  // namespace platform
