#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Every live component of one render type, in creation order, so the renderer and the
// static helpers (Camera::Main, Sky::Current) find them without walking the scenes.
// A component holds one as a member; it enrols itself for the component's lifetime.
template <class T>
class LiveList {
public:
    explicit LiveList(T* self) : self_(self) { All().push_back(self); }
    ~LiveList() {
        // Enrolled once; a scene is torn down oldest first, so the search ends at once.
        auto& v = All();
        if (auto it = std::find(v.begin(), v.end(), self_); it != v.end()) v.erase(it);
    }
    LiveList(const LiveList&) = delete;
    LiveList& operator=(const LiveList&) = delete;

    static std::vector<T*>& All() {
        static std::vector<T*> all;
        return all;
    }
    // Components that are in a loaded scene of `engine`, active and enabled.
    static std::vector<T*> InWorld(const Engine& engine) {
        std::vector<T*> out;
        for (T* c : All())
            if (InWorld(*c, engine)) out.push_back(c);
        return out;
    }
    static bool InWorld(const T& c, const Engine& engine) {
        SceneObject* o = c.objectPtr();
        return o && o->scene() && &o->scene()->engine() == &engine && !o->destroying() && !c.destroyed() && c.isActiveAndEnabled();
    }

private:
    T* self_;
};

}  // namespace platform
