#pragma once
#include "platform/math/Vec3.h"

namespace platform {

// Unit quaternion. Euler angles are in degrees and rotate about Z first, then X, then Y.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
    // Each angle in [0, 360).
    Vec3 ToEuler() const;
    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Spherical interpolation along the shorter arc; t is not clamped.
    static Quat Slerp(Quat a, Quat b, float t);
    // Angle in degrees between two rotations.
    static float Angle(const Quat& a, const Quat& b);
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
};

}  // namespace platform
