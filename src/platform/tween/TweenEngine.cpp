#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

#include "platform/core/SceneObject.h"
#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace platform {

namespace {

// Frame times are sums of frame lengths; their rounding must not push an end one frame late.
constexpr double kEndEpsilon = 1e-6;

constexpr uint64_t kIndexMask = 0xffffffffu;

// Durations arrive as float: 0.4f is 0.4000000060 s and 60.4f is 60.4000015 s, an excess that
// outgrows the end tolerance on long tweens and costs a frame. The shortest decimal that reads
// back as the same float is the duration the caller wrote.
double DurationSeconds(float duration) {
    double d = duration;
    ParseNumber(ShortestText(duration), d);
    return d;
}

void Store(float* dst, Vec3 v) { dst[0] = v.x; dst[1] = v.y; dst[2] = v.z; }
void Store(float* dst, Vec2 v) { dst[0] = v.x; dst[1] = v.y; }
void Store(float* dst, Quat q) { dst[0] = q.x; dst[1] = q.y; dst[2] = q.z; dst[3] = q.w; }

}  // namespace

TweenEngine::TweenEngine(Log* log) : log_(log) { SetCapacity(500, 50); }

TweenEngine::~TweenEngine() = default;

void TweenEngine::SetCapacity(int tweens, int sequences) {
    // Never below what is in use: a smaller capacity must not cost a running tween.
    capacity_ = std::max({tweens, static_cast<int>(slots_.size()), 1});
    sequenceCapacity_ = std::max(sequences, 0);
    slots_.reserve(capacity_);
    done_.reserve(capacity_);
    free_.reserve(capacity_);
    order_.reserve(2 * static_cast<size_t>(capacity_));
}

void TweenEngine::Grow() {
    int before = capacity_;
    SetCapacity(before * 2, sequenceCapacity_);
    if (log_)
        log_->Line("tweens: more than " + std::to_string(before) + " running; capacity raised to " +
                   std::to_string(capacity_));
}

void TweenEngine::SetClock(std::function<double()> now) { clock_ = std::move(now); }

double TweenEngine::ClockNow() const { return clock_ ? clock_() : lastAdvance_; }

TweenEngine::Slot* TweenEngine::Find(TweenId id) {
    uint64_t index = id & kIndexMask;
    if (id == 0 || index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    return s.live && s.id == id ? &s : nullptr;
}

const TweenEngine::Slot* TweenEngine::Find(TweenId id) const {
    return const_cast<TweenEngine*>(this)->Find(id);
}

void TweenEngine::Release(uint32_t index) {
    Slot& s = slots_[index];
    s.live = false;
    s.target = nullptr;
    s.life.reset();
    done_[index] = nullptr;
    free_.push_back(index);
    --running_;
}

TweenId TweenEngine::Start(Kind kind, void* target, std::weak_ptr<void> life, uint8_t axis, const float* from,
                           const float* to, float duration, Ease ease) {
    Slot s;
    s.kind = kind;
    s.ease = ease;
    s.axis = axis;
    s.target = target;
    std::copy(from, from + 4, s.from);
    std::copy(to, to + 4, s.to);
    // The negated test sends NaN here too.
    if (!(duration > 0)) {
        Apply(s, 1.f, true);
        return 0;
    }
    s.start = ClockNow();
    s.duration = DurationSeconds(duration);
    s.life = std::move(life);
    s.live = true;

    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (slots_.size() >= static_cast<size_t>(capacity_)) Grow();
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        done_.emplace_back();
    }
    uint64_t generation = (slots_[index].id >> 32) + 1;
    s.id = (generation << 32) | index;
    slots_[index] = std::move(s);
    // Many tweens started and killed between frames leave dead ids behind; drop them before
    // the order has to reallocate.
    if (!advancing_ && order_.size() == order_.capacity()) SweepOrder();
    order_.push_back(slots_[index].id);
    ++running_;
    return slots_[index].id;
}

void TweenEngine::Apply(const Slot& s, float e, bool final) {
    auto at = [&](int i) { return final ? s.to[i] : s.from[i] + (s.to[i] - s.from[i]) * e; };
    switch (s.kind) {
        case Kind::Position:
            static_cast<SceneObject*>(s.target)->SetPosition({at(0), at(1), at(2)});
            break;
        case Kind::LocalPosition:
            static_cast<SceneObject*>(s.target)->SetLocalPosition({at(0), at(1), at(2)});
            break;
        case Kind::PositionAxis: {
            auto* o = static_cast<SceneObject*>(s.target);
            Vec3 p = o->position();
            p[s.axis] = at(0);
            o->SetPosition(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            auto* o = static_cast<SceneObject*>(s.target);
            Vec3 p = o->localPosition();
            p[s.axis] = at(0);
            o->SetLocalPosition(p);
            break;
        }
        case Kind::LocalRotation: {
            Quat to{s.to[0], s.to[1], s.to[2], s.to[3]};
            Quat q = final ? to : Quat::Slerp({s.from[0], s.from[1], s.from[2], s.from[3]}, to, e);
            static_cast<SceneObject*>(s.target)->SetLocalRotation(q);
            break;
        }
        case Kind::LocalScale:
            static_cast<SceneObject*>(s.target)->SetLocalScale({at(0), at(1), at(2)});
            break;
        case Kind::LocalScaleAxis: {
            auto* o = static_cast<SceneObject*>(s.target);
            Vec3 sc = o->localScale();
            sc[s.axis] = at(0);
            o->SetLocalScale(sc);
            break;
        }
        case Kind::Anchored:
            static_cast<AnchorTarget*>(s.target)->SetTweenedAnchor({at(0), at(1)});
            break;
        case Kind::Alpha:
            static_cast<FadeTarget*>(s.target)->SetTweenedAlpha(at(0));
            break;
    }
}

void TweenEngine::SweepOrder() {
    auto dead = [this](TweenId id) { return Find(id) == nullptr; };
    order_.erase(std::remove_if(order_.begin(), order_.end(), dead), order_.end());
}

void TweenEngine::Advance(double now) {
    // A callback that advances again would apply tweens twice in one frame.
    if (advancing_) return;
    advancing_ = true;
    lastAdvance_ = now;
    const size_t count = order_.size();  // tweens started by callbacks wait for the next frame
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const TweenId id = order_[i];
        const auto index = static_cast<uint32_t>(id & kIndexMask);
        Slot& s = slots_[index];
        if (!s.live || s.id != id) continue;  // killed, or finished earlier
        if (s.life.expired()) {               // the target is gone: never touch it
            Release(index);
            continue;
        }
        if (now >= s.start + s.duration - kEndEpsilon) {
            Apply(s, 1.f, true);
            std::function<void()> done = std::move(done_[index]);
            Release(index);
            // May start or kill tweens; `s` must not be used after this.
            if (done) done();
            continue;
        }
        // On the frame it starts a tween would only write back its own start value, and so
        // undo the older tweens on the same property: it first moves on the next frame.
        if (now > s.start) {
            float u = static_cast<float>((now - s.start) / s.duration);
            Apply(s, Evaluate(s.ease, u), false);
        }
        order_[kept++] = id;
    }
    // Keep what callbacks started, after the survivors, in the order they were started.
    for (size_t i = count; i < order_.size(); ++i) order_[kept++] = order_[i];
    order_.resize(kept);
    advancing_ = false;
}

TweenId TweenEngine::MoveTo(SceneObject& obj, Vec3 worldPos, float duration, Ease ease) {
    float from[4] = {}, to[4] = {};
    Store(from, obj.position());
    Store(to, worldPos);
    return Start(Kind::Position, &obj, obj.lifeToken(), 0, from, to, duration, ease);
}

TweenId TweenEngine::MoveLocalTo(SceneObject& obj, Vec3 localPos, float duration, Ease ease) {
    float from[4] = {}, to[4] = {};
    Store(from, obj.localPosition());
    Store(to, localPos);
    return Start(Kind::LocalPosition, &obj, obj.lifeToken(), 0, from, to, duration, ease);
}

bool TweenEngine::AxisOk(int axis, const char* what) const {
    if (axis >= 0 && axis <= 2) return true;
    if (log_) log_->Error(std::string("tweens: ") + what + " axis " + std::to_string(axis) + " is not 0, 1 or 2");
    return false;
}

TweenId TweenEngine::MoveAxisTo(SceneObject& obj, int axis, float value, float duration, Ease ease, Space space) {
    if (!AxisOk(axis, "MoveAxisTo")) return 0;
    float from[4] = {}, to[4] = {value};
    bool world = space == Space::World;
    from[0] = world ? obj.position()[axis] : obj.localPosition()[axis];
    return Start(world ? Kind::PositionAxis : Kind::LocalPositionAxis, &obj, obj.lifeToken(),
                 static_cast<uint8_t>(axis), from, to, duration, ease);
}

TweenId TweenEngine::RotateLocalTo(SceneObject& obj, Vec3 eulerDeg, float duration, Ease ease) {
    float from[4] = {}, to[4] = {};
    Store(from, obj.localRotation());
    Store(to, Quat::Euler(eulerDeg).Normalized());
    return Start(Kind::LocalRotation, &obj, obj.lifeToken(), 0, from, to, duration, ease);
}

TweenId TweenEngine::ScaleTo(SceneObject& obj, Vec3 scale, float duration, Ease ease) {
    float from[4] = {}, to[4] = {};
    Store(from, obj.localScale());
    Store(to, scale);
    return Start(Kind::LocalScale, &obj, obj.lifeToken(), 0, from, to, duration, ease);
}

TweenId TweenEngine::ScaleAxisTo(SceneObject& obj, int axis, float value, float duration, Ease ease) {
    if (!AxisOk(axis, "ScaleAxisTo")) return 0;
    float from[4] = {obj.localScale()[axis]}, to[4] = {value};
    return Start(Kind::LocalScaleAxis, &obj, obj.lifeToken(), static_cast<uint8_t>(axis), from, to, duration,
                 ease);
}

TweenId TweenEngine::AnchorTo(AnchorTarget& rect, Vec2 anchored, float duration, Ease ease) {
    float from[4] = {}, to[4] = {};
    Store(from, rect.TweenedAnchor());
    Store(to, anchored);
    // An element on no object has no lifetime to watch; it gets its target at once.
    SceneObject* owner = rect.TweenedObject();
    if (!owner) {
        if (log_ && duration > 0) log_->Warning("tweens: AnchorTo on an element without an object; set at once");
        duration = 0;
    }
    return Start(Kind::Anchored, &rect, owner ? owner->lifeToken() : std::weak_ptr<void>{}, 0, from, to, duration,
                 ease);
}

TweenId TweenEngine::FadeTo(FadeTarget& graphic, float alpha, float duration, Ease ease) {
    float from[4] = {graphic.TweenedAlpha()}, to[4] = {alpha};
    SceneObject* owner = graphic.TweenedObject();
    if (!owner) {
        if (log_ && duration > 0) log_->Warning("tweens: FadeTo on a graphic without an object; set at once");
        duration = 0;
    }
    return Start(Kind::Alpha, &graphic, owner ? owner->lifeToken() : std::weak_ptr<void>{}, 0, from, to, duration,
                 ease);
}

void TweenEngine::OnComplete(TweenId id, std::function<void()> done) {
    if (Find(id)) done_[id & kIndexMask] = std::move(done);
}

bool TweenEngine::IsRunning(TweenId id) const { return Find(id) != nullptr; }

void TweenEngine::Kill(TweenId id) {
    if (Find(id)) Release(static_cast<uint32_t>(id & kIndexMask));
}

void TweenEngine::KillAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) Release(i);
    // During Advance the loop still walks the order; it skips the dead ids itself.
    if (!advancing_) order_.clear();
}

}  // namespace platform
