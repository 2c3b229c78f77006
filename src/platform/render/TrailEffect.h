#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/LiveList.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

// A ribbon left behind a moving object, facing the camera, narrowing and fading with age.
// A disabled trail adds no points and is not drawn (the game switches trails that way).
class TrailEffect : public Component {
public:
    float time = 0.6f;                 // seconds a point lives
    Vec2 width{0.25f, 0};              // at the head, at the tail
    Color colorStart{1, 1, 1, 0.9f};
    Color colorEnd{1, 1, 1, 0};
    bool emitting = true;
    float minVertexDistance = 0.08f;   // a new point only after moving this far

    static void Describe(TypeBuilder<TrailEffect>& t);

    struct Point {
        Vec3 position;
        double born = 0;
    };

    TrailEffect() : live_(this) {}
    const std::vector<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }
    // Records the object's place at game time `now` and forgets points older than `time`.
    void Sample(double now);

    void OnEnable() override;
    void Update() override;

private:
    LiveList<TrailEffect> live_;
    std::vector<Point> points_;
};

}  // namespace platform
