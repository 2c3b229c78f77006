#pragma once
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

// Column-major 4x4 matrix, as OpenGL reads it: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;      // with the perspective divide
    Vec3 MultiplyPoint3x4(Vec3 p) const;   // affine only
    Vec3 MultiplyVector(Vec3 v) const;
    // w of the product with (p, 1), before the divide.
    float ClipW(Vec3 p) const;
    Mat4 Inverse() const;

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // Left-handed perspective looking down +Z; clip z in -1..1.
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
};

}  // namespace platform
