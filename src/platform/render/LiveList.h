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
    explicit LiveList(T* self) : self_(self) { Enrolled().list.push_back(self); }
    ~LiveList() {
        // Left as a hole, closed up when the list is next asked for: a scene torn down leaves
        // a run of holes, closed in one pass instead of one shift of the rest per component.
        // Components go mostly in the order they came, so the search starts past the last hole.
        auto& e = Enrolled();
        auto from = e.list.begin() + static_cast<std::ptrdiff_t>(std::min(e.lastHole, e.list.size()));
        auto it = std::find(from, e.list.end(), self_);
        if (it == e.list.end()) it = std::find(e.list.begin(), from, self_);
        if (it != e.list.end() && *it == self_) {
            *it = nullptr;
            ++e.holes;
            e.lastHole = static_cast<size_t>(it - e.list.begin());
        }
    }
    LiveList(const LiveList&) = delete;
    LiveList& operator=(const LiveList&) = delete;

    static std::vector<T*>& All() {
        auto& e = Enrolled();
        if (e.holes) {
            e.list.erase(std::remove(e.list.begin(), e.list.end(), nullptr), e.list.end());
            e.holes = 0;
            e.lastHole = 0;
        }
        return e.list;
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
    struct Enrolment {
        std::vector<T*> list;
        size_t holes = 0;
        size_t lastHole = 0;
    };
    static Enrolment& Enrolled() {
        static Enrolment e;
        return e;
    }

    T* self_;
};

}  // namespace platform
