/*
 * Builds the box's Bullet shape and volume from size times scale; the key holds every value the
 * shape depends on, so an equal key means the old shape can be kept.
 */
#include "platform/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>

#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon<BoxCollider>(t);
    t.Field("size", &BoxCollider::size).Positive();
}

Collider::ShapeKey BoxCollider::Key(Vec3 s) const {
    return {1, center.x, center.y, center.z, size.x, size.y, size.z, 0, s.x, s.y, s.z, 0};
}

std::unique_ptr<btConvexShape> BoxCollider::MakeShape(Vec3 s) const {
    Vec3 half = Vec3::Scale(size, s) * 0.5f;
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Bullet keeps the margin inside a box; a thin box keeps a margin it can hold.
    float thinnest = std::min({half.x, half.y, half.z});
    // Half extents of 0.5, 0.01 and 0.5 give min(0.04, 0.005), a margin of 0.005.
    box->setMargin(std::min(0.04f, thinnest * 0.5f));
    return box;
}

float BoxCollider::Volume(Vec3 s) const {
    Vec3 v = Vec3::Scale(size, s);
    return std::fabs(v.x * v.y * v.z);
}

}  // namespace platform
