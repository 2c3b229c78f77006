#pragma once
// What the parts of PhysicsWorld (PhysicsWorld*.cpp) share; not for use outside them.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"

namespace platform::physics_internal {

// Broadphase groups. Bullet's own defaults keep kinematic bodies away from static colliders;
// ours let them meet, so that a kinematic raft moved onto a rock touches it.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kKinematicGroup = 4;
constexpr int kAllGroups = kDynamicGroup | kStaticGroup | kKinematicGroup;

// What a Bullet collision object stands for.
constexpr int kBodyOwner = 1;
constexpr int kStaticOwner = 2;

constexpr float kDegToRad = 3.14159265358979f / 180.f;

inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

inline btTransform FrameOf(const SceneObject& o) { return ToBt(o.position(), o.rotation()); }

inline btTransform Offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

inline btTransform ColliderWorldPose(const Collider& c) {
    return ToBt(c.object().TransformPoint(c.center), c.object().rotation());
}

inline bool NearlySame(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1) < 1e-7f;
}

inline int DepthOf(const SceneObject* o) {
    int d = 0;
    for (const SceneObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

// Drag as a share of the speed lost per second, turned into Bullet's damping for one step:
// each step keeps 1 / (1 + drag * dt) of the speed.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    double kept = 1.0 / (1.0 + double(drag) * dt);
    double d = 1.0 - std::pow(kept, 1.0 / dt);
    return float(std::clamp(d, 0.0, 1.0));
}

// The rotation that turns `from` onto `to`, both unit length.
inline Quat FromTo(Vec3 from, Vec3 to) {
    float d = Vec3::Dot(from, to);
    if (d > 0.99999f) return Quat::Identity();
    if (d < -0.99999f) {
        Vec3 side = std::fabs(from.x) < 0.9f ? Vec3::Right() : Vec3::Up();
        Vec3 axis = Vec3::Cross(from, side).Normalized();
        return Quat{axis.x, axis.y, axis.z, 0};
    }
    Vec3 c = Vec3::Cross(from, to);
    return Quat{c.x, c.y, c.z, 1 + d}.Normalized();
}

}  // namespace platform::physics_internal
