/*
 * Samples keyframed values at a given time. Evaluate finds the two keys around the time and joins
 * them with a straight line, a quaternion Slerp or, for smooth curves, a cubic Hermite. Smooth
 * rotations are worked out component by component, so they need AlignRotations to have run on the
 * keys first.
 */
#include "platform/anim/AnimCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Indexed by AnimProperty's value in both directions, so the order here must match the enum's.
const char* const kNames[] = {"position", "rotation", "scale", "anchoredPosition", "alpha"};

// Cubic Hermite between p0 and p1 with slopes m0 and m1 (per second) over a span of h seconds.
float Hermite(float p0, float p1, float m0, float m1, float h, float s) {
    float s2 = s * s, s3 = s2 * s;
    // The slopes are per second while s runs from 0 to 1, hence the factor h. With flat slopes
    // from 0 to 1, s = 0.25 gives 0.156.
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * h * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * h * m1;
}

void Normalize4(float v[4]) {
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    // A length near zero has no direction, so the identity rotation stands in.
    if (l < 1e-12f) { v[0] = v[1] = v[2] = 0; v[3] = 1; return; }
    for (int i = 0; i < 4; ++i) v[i] /= l;
}

void Slerp(const float a[4], const float b[4], float t, float out[4]) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation; flipping b's weight takes the shorter arc.
    float sign = d < 0 ? -1.f : 1.f;
    d = std::fabs(d);
    float wa, wb;
    // Nearly equal rotations would divide by a sine close to zero. Linear weights serve here, and
    // Normalize4 restores the length.
    if (d > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float th = std::acos(std::min(d, 1.f));
        float sn = std::sin(th);
        wa = std::sin((1 - t) * th) / sn;
        wb = std::sin(t * th) / sn;
    }
    for (int i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * sign * b[i];
    Normalize4(out);
}
}  // namespace

const char* AnimPropertyName(AnimProperty p) { return kNames[static_cast<int>(p)]; }

bool ParseAnimProperty(const std::string& name, AnimProperty& out) {
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i]) { out = static_cast<AnimProperty>(i); return true; }
    return false;
}

int AnimPropertyWidth(AnimProperty p) {
    switch (p) {
        case AnimProperty::Position: case AnimProperty::Scale: return 3;
        case AnimProperty::Rotation: return 4;
        case AnimProperty::AnchoredPosition: return 2;
        case AnimProperty::Alpha: return 1;
    }
    return 1;
}

void AnimCurve::AlignRotations() {
    if (property != AnimProperty::Rotation) return;
    // Runs forward so that each key is compared with a neighbour that is already aligned.
    for (size_t i = 1; i < keys.size(); ++i) {
        float* a = keys[i - 1].v;
        float* b = keys[i].v;
        if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0)
            for (int k = 0; k < 4; ++k) b[k] = -b[k];
    }
}

void AnimCurve::Evaluate(float time, float out[4]) const {
    int w = AnimPropertyWidth(property);
    if (keys.empty()) {
        for (int i = 0; i < 4; ++i) out[i] = property == AnimProperty::Rotation && i == 3 ? 1.f : 0.f;
        return;
    }
    if (time <= keys.front().time || keys.size() == 1) { std::copy(keys.front().v, keys.front().v + 4, out); return; }
    if (time >= keys.back().time) { std::copy(keys.back().v, keys.back().v + 4, out); return; }
    // Finds the first key strictly later than time. The returns above ensure it is neither the
    // first key nor the end, so i0 is valid.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
    size_t i1 = size_t(it - keys.begin());
    size_t i0 = i1 - 1;
    const AnimKey& k0 = keys[i0];
    const AnimKey& k1 = keys[i1];
    float h = k1.time - k0.time;
    float s = h > 0 ? (time - k0.time) / h : 1.f;
    if (!smooth) {
        if (property == AnimProperty::Rotation) { Slerp(k0.v, k1.v, s, out); return; }
        for (int c = 0; c < w; ++c) out[c] = k0.v[c] + (k1.v[c] - k0.v[c]) * s;
        return;
    }
    // Slopes from the neighbours; flat at the first and last key.
    auto slope = [&](size_t i, int c) {
        if (i == 0 || i + 1 >= keys.size()) return 0.f;
        float span = keys[i + 1].time - keys[i - 1].time;
        // Keys of 0, 1 and 4 at seconds 0, 1 and 2 give the middle one a slope of 4 / 2 = 2.
        return span > 0 ? (keys[i + 1].v[c] - keys[i - 1].v[c]) / span : 0.f;
    };
    for (int c = 0; c < w; ++c) out[c] = Hermite(k0.v[c], k1.v[c], slope(i0, c), slope(i1, c), h, s);
    if (property == AnimProperty::Rotation) Normalize4(out);
}

}  // namespace platform
