/*
 * Passes a component's requests on to its object's engine, or to the current engine while it has
 * none.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {

Engine& Component::engine() const {
    Engine* e = object_ ? object_->engine() : nullptr;
    return e ? *e : Engine::Current();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already set here because the engine reads it to choose between OnEnable and
    // OnDisable. Outside a scene only the flag changes.
    if (object_ && object_->scene()) engine().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

RoutineDone Component::StartRoutine(Routine routine) {
    // An inactive object runs no routines.
    if (!object_ || !object_->activeInHierarchy() || object_->destroying()) return RoutineDone{nullptr};
    return RoutineDone{engine().routines().Start(this, std::move(routine), engine().time())};
}

void Component::StopAllRoutines() { engine().routines().StopAll(this); }

double Component::Now() const { return engine().time().Now(); }

}  // namespace platform
