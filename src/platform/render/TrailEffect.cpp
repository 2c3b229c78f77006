/*
 * Keeps the recent path of a moving object as a list of timed points, oldest first. Update samples
 * it with the game time; enabling empties it.
 */
#include "platform/render/TrailEffect.h"

#include "platform/core/Engine.h"

namespace platform {

void TrailEffect::Describe(TypeBuilder<TrailEffect>& t) {
    t.Field("time", &TrailEffect::time).Positive().Max(60);
    t.Field("width", &TrailEffect::width).Min(0);
    t.Field("colorStart", &TrailEffect::colorStart);
    t.Field("colorEnd", &TrailEffect::colorEnd);
    t.Field("emitting", &TrailEffect::emitting);
    t.Field("minVertexDistance", &TrailEffect::minVertexDistance).Min(0);
}

void TrailEffect::OnEnable() {
    // A trail switched back on starts afresh rather than bridging the gap with a long streak.
    points_.clear();
}

void TrailEffect::Update() { Sample(engine().time().time); }

void TrailEffect::Sample(double now) {
    // Points are appended as time goes on, so the expired ones form a run at the front.
    size_t drop = 0;
    while (drop < points_.size() && now - points_[drop].born > static_cast<double>(time)) ++drop;
    points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    // Ageing comes first, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    Vec3 p = object().position();
    if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, now});
}

}  // namespace platform
