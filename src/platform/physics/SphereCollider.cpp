/*
 * Describes a ball to the scene file reader and builds its Bullet shape and volume. Both sizes go
 * through Largest, so they agree.
 */
#include "platform/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

namespace {
float Largest(Vec3 s) { return std::max({s.x, s.y, s.z}); }
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeCommon<SphereCollider>(t);
    t.Field("radius", &SphereCollider::radius).Positive();
}

Collider::ShapeKey SphereCollider::Key(Vec3 s) const {
    // All three scale axes go in, so (1, 2, 2) and (2, 2, 2) give different keys for equal balls.
    return {2, center.x, center.y, center.z, radius, 0, 0, 0, s.x, s.y, s.z, 0};
}

std::unique_ptr<btConvexShape> SphereCollider::MakeShape(Vec3 s) const {
    return std::make_unique<btSphereShape>(radius * Largest(s));
}

float SphereCollider::Volume(Vec3 s) const {
    float r = radius * Largest(s);
    return 4.18879f * r * r * r;
}

}  // namespace platform
