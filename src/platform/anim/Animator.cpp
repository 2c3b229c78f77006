/*
 * Runs a controller's state machine and writes the current state's curves to the scene. Bind first
 * resolves each curve to an object and property and resets the machine whenever the controller has
 * changed. Advance then moves the clocks, takes at most one transition through Enter, and calls
 * Apply to evaluate the curves and write the pose. A blend starts from the values that Enter read
 * from the scene, not from the old state's curves, so the old clip need not keep running.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scenefile/ComponentRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
// Gives currentState something lasting to return by reference when there is no state.
const std::string kNoState;
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller);
    t.Field("applyRootMotion", &Animator::applyRootMotion);
    t.Field("speed", &Animator::speed).Range(0, 100);
}

std::string Animator::Where() const {
    std::string s = "animation: object \"" + (objectPtr() ? object().path() : std::string("?")) + "\", Animator";
    if (controller && !controller->ref().empty()) s += " (controller \"" + controller->ref() + "\")";
    return s;
}

void Animator::Awake() { Bind(); }

void Animator::OnEnable() {
    // Each time the object comes on, the machine starts over in its default state.
    current_ = -1;
    // The parameters keep their values across this restart, and the pose stays until the next
    // Advance enters the default state.
    time_ = 0;
    blendLeft_ = blendTotal_ = 0;
}

// Called before anything that relies on the parameters or targets, so a new controller pointer
// takes effect at the next call. With an unchanged controller it returns at once. A rebind puts
// every parameter back to its default and drops the current state. Returns false without a
// controller.
bool Animator::Bind() {
    if (bound_ == controller && (controller || targets_.empty())) return controller != nullptr;
    bound_ = controller;
    targets_.clear();
    stateCurves_.clear();
    params_.clear();
    current_ = -1;
    time_ = 0;
    blendLeft_ = blendTotal_ = 0;
    if (!controller) return false;
    for (auto& p : controller->parameters) params_.push_back(p.defaultValue);
    Engine* engine = objectPtr() ? object().engine() : nullptr;
    stateCurves_.resize(controller->states.size());
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const auto& state = controller->states[s];
        if (!state.clip) continue;
        for (size_t ci = 0; ci < state.clip->curves.size(); ++ci) {
            const AnimCurve& curve = state.clip->curves[ci];
            SceneObject* o = curve.path.empty() ? &object() : object().FindChild(curve.path);
            auto complain = [&](const std::string& what) {
                if (engine)
                    engine->log().Error(Where() + ", state \"" + state.name + "\", curve " + std::to_string(ci) + ": " + what +
                                        "; the curve is left out");
            };
            if (!o) {
                complain("no object \"" + curve.path + "\" below \"" + object().name() + "\"");
                continue;
            }
            Target t;
            t.object = o;
            // Lets Apply and ReadTarget notice that the object is gone before they use its raw
            // pointers.
            t.life = o->lifeToken();
            t.property = curve.property;
            if (curve.property == AnimProperty::AnchoredPosition) {
                t.rect = o->GetComponent<RectTransform>();
                if (!t.rect) { complain("object \"" + o->path() + "\" has no RectTransform for \"anchoredPosition\""); continue; }
            } else if (curve.property == AnimProperty::Alpha) {
                t.graphic = o->GetComponent<Graphic>();
                if (!t.graphic) { complain("object \"" + o->path() + "\" has no image or text for \"alpha\""); continue; }
            }
            int index = -1;
            // Curves from different states that drive the same property of the same object share
            // one target. If Idle and Run both rotate an arm, there is a single from value for the
            // blend between them.
            for (size_t k = 0; k < targets_.size(); ++k)
                if (targets_[k].object == o && targets_[k].property == curve.property) index = int(k);
            if (index < 0) {
                index = int(targets_.size());
                targets_.push_back(std::move(t));
            }
            // Only curves that found their object and component get here; the others were logged
            // once and cost nothing later.
            stateCurves_[s].push_back({&curve, index});
        }
    }
    return true;
}

void Animator::SetBool(const std::string& name, bool value) {
    // Parameters may be set before Awake, so the slots must exist and belong to the present
    // controller.
    Bind();
    int i = controller ? controller->FindParameter(name) : -1;
    if (i < 0) {
        if (objectPtr() && object().engine())
            object().engine()->log().Error(Where() + ": SetBool(\"" + name + "\"): no such bool parameter");
        return;
    }
    params_[i] = value;
}

bool Animator::GetBool(const std::string& name) const {
    // Binding is put off until needed, and a read may be the first call to need it.
    const_cast<Animator*>(this)->Bind();
    int i = controller ? controller->FindParameter(name) : -1;
    if (i < 0) {
        if (objectPtr() && object().engine())
            object().engine()->log().Error(Where() + ": GetBool(\"" + name + "\"): no such bool parameter");
        return false;
    }
    return params_[i] != 0;
}

void Animator::Play(const std::string& stateName) {
    Bind();
    int s = controller ? controller->FindState(stateName) : -1;
    if (s < 0) {
        if (objectPtr() && object().engine())
            object().engine()->log().Error(Where() + ": Play(\"" + stateName + "\"): no such state");
        return;
    }
    // Enter alone would leave the old pose until the next Update; Apply shows the new state's
    // first moment right away. On an inactive object only the machine changes.
    Enter(s, 0);
    if (isActiveAndEnabled()) Apply();
}

const std::string& Animator::currentState() const {
    if (!controller || current_ < 0 || size_t(current_) >= controller->states.size()) return kNoState;
    return controller->states[current_].name;
}

float Animator::normalizedTime() const {
    if (!controller || current_ < 0) return 0;
    const auto& st = controller->states[current_];
    float len = st.clip ? st.clip->length : 0;
    // Not wrapped for looping states: 3 seconds into a 2 second clip gives 1.5, so an exit time
    // above 1 waits for further rounds. A state without length counts as finished as soon as some
    // time has passed.
    return len > 0 ? time_ / len : (time_ > 0 ? 1.f : 0.f);
}

void Animator::Enter(int state, float blend) {
    current_ = state;
    time_ = 0;
    blendTotal_ = blendLeft_ = blend;
    // Reads all targets, as the scene stands now. A transition that interrupts another blend
    // therefore starts from the half-blended pose and does not jump. This has to happen before
    // Apply writes the new state.
    if (blend > 0)
        for (Target& t : targets_) ReadTarget(t, t.from);
}

void Animator::Update() { Advance(engine().time().deltaTime); }

// One step of the machine. The step that enters the default state starts it at time 0 and does not
// add its own seconds. After that, 0.1 seconds at speed 2 in a state of speed 0.5 adds 0.1 to the
// state's time but takes 0.2 off the blend, which ignores the state's own speed.
void Animator::Advance(float seconds) {
    if (!Bind()) return;
    float dt = seconds * speed;
    if (current_ < 0) {
        Enter(controller->defaultState, 0);
    } else {
        time_ += dt * controller->states[current_].speed;
        if (blendLeft_ > 0) blendLeft_ = std::max(0.f, blendLeft_ - dt);
    }
    // One transition a step: those from any state first, then the current state's own.
    const AnimController::Transition* taken = nullptr;
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        for (const auto& t : controller->transitions) {
            // An any-state transition into the current state is passed over; otherwise it would
            // restart that state on every step while its conditions hold. Within a pass the first
            // match in file order wins.
            if (pass == 0 ? (t.from != -1 || t.to == current_) : t.from != current_) continue;
            bool ok = true;
            for (const auto& c : t.conditions) ok = ok && (params_[c.parameter] != 0) == c.value;
            // Uses the time already moved on above, so an exit time reached in this step counts in
            // this step.
            if (ok && t.hasExitTime) ok = normalizedTime() >= t.exitTime;
            if (ok) { taken = &t; break; }
        }
    }
    if (taken) Enter(taken->to, taken->blend);
    Apply();
}

void Animator::Apply() {
    if (!avatar_ || current_ < 0) return;
    const auto& st = controller->states[current_];
    float len = st.clip ? st.clip->length : 0;
    float t = time_;
    // At 2.5 seconds a 2 second clip is sampled at 0.5 when it loops, and held at 2 when it does
    // not.
    if (len > 0) t = st.loop ? std::fmod(time_, len) : std::min(time_, len);
    // The new state's share: with 0.15 of a 0.2 second blend left it is 0.25. It is 1 when no
    // blend is running.
    float w = blendTotal_ > 0 && blendLeft_ > 0 ? 1 - blendLeft_ / blendTotal_ : 1;
    for (const BoundCurve& bc : stateCurves_[current_]) {
        Target& target = targets_[bc.target];
        // An object destroyed since Bind is skipped; its pointers must not be touched.
        if (target.life.expired()) continue;
        float v[4];
        bc.curve->Evaluate(t, v);
        if (w < 1) {
            if (target.property == AnimProperty::Rotation) {
                // Mixing quaternion components separately would not keep unit length, so rotations
                // turn from the captured value instead.
                Quat a{target.from[0], target.from[1], target.from[2], target.from[3]};
                Quat q = Quat::Slerp(a, Quat{v[0], v[1], v[2], v[3]}, w);
                v[0] = q.x; v[1] = q.y; v[2] = q.z; v[3] = q.w;
            } else {
                for (int i = 0; i < 4; ++i) v[i] = target.from[i] + (v[i] - target.from[i]) * w;
            }
        }
        WriteTarget(target, v);
    }
}

void Animator::ReadTarget(Target& t, float out[4]) const {
    // A vanished object leaves the old values in out, which do no harm because Apply skips the
    // same target.
    if (t.life.expired()) return;
    switch (t.property) {
        case AnimProperty::Position: { Vec3 p = t.object->localPosition(); out[0] = p.x; out[1] = p.y; out[2] = p.z; break; }
        case AnimProperty::Scale: { Vec3 s = t.object->localScale(); out[0] = s.x; out[1] = s.y; out[2] = s.z; break; }
        case AnimProperty::Rotation: { Quat q = t.object->localRotation(); out[0] = q.x; out[1] = q.y; out[2] = q.z; out[3] = q.w; break; }
        case AnimProperty::AnchoredPosition: { Vec2 a = t.rect->GetAnchoredPosition(); out[0] = a.x; out[1] = a.y; break; }
        case AnimProperty::Alpha: out[0] = t.graphic->color.a; break;
    }
}

// The caller must have checked that the object is alive, as Apply does.
void Animator::WriteTarget(Target& t, const float v[4]) const {
    switch (t.property) {
        case AnimProperty::Position: t.object->SetLocalPosition({v[0], v[1], v[2]}); break;
        case AnimProperty::Scale: t.object->SetLocalScale({v[0], v[1], v[2]}); break;
        case AnimProperty::Rotation: t.object->SetLocalRotation(Quat{v[0], v[1], v[2], v[3]}); break;
        case AnimProperty::AnchoredPosition: t.rect->SetAnchoredPosition({v[0], v[1]}); break;
        case AnimProperty::Alpha: t.graphic->color.a = v[0]; break;
    }
}

}  // namespace platform
