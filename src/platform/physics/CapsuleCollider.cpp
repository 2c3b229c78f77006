/*
 * Builds a capsule's Bullet shape and volume at a given object scale. Both go through ScaledSize,
 * so the volume is that of the very capsule that is built. ScaledSize keeps h at 2 * r or more, so
 * the straight part h - 2 * r cannot go negative.
 */
#include "platform/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>

#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeCommon<CapsuleCollider>(t);
    t.Field("radius", &CapsuleCollider::radius).Positive();
    t.Field("height", &CapsuleCollider::height).Positive();
    t.Field("direction", &CapsuleCollider::direction).Range(0, 2);
}

void CapsuleCollider::ScaledSize(Vec3 s, float& r, float& h) const {
    int d = std::clamp(direction, 0, 2);
    // With radius 0.5, height 2, direction 1 and scale (2, 1, 3), across is 3, r is 1.5 and h is
    // max(2, 3) = 3: the straight part is 0 and a sphere is left.
    float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    r = radius * across;
    h = std::max(height * s[d], 2 * r);  // never shorter than its two caps
}

Collider::ShapeKey CapsuleCollider::Key(Vec3 s) const {
    return {3, center.x, center.y, center.z, radius, height, float(direction), 0, s.x, s.y, s.z, 0};
}

std::unique_ptr<btConvexShape> CapsuleCollider::MakeShape(Vec3 s) const {
    float r, h;
    ScaledSize(s, r, h);
    float mid = h - 2 * r;  // Bullet's height is the straight part between the caps
    switch (std::clamp(direction, 0, 2)) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, mid);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, mid);
        default: return std::make_unique<btCapsuleShape>(r, mid);
    }
}

float CapsuleCollider::Volume(Vec3 s) const {
    float r, h;
    ScaledSize(s, r, h);
    return 3.14159265f * r * r * (h - 2 * r) + 4.18879f * r * r * r;
}

}  // namespace platform
