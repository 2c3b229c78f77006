#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kPi = 3.14159265358979324f;

// Each family is written once as its "in" shape; the out and in-out shapes are derived from it,
// so that the three always agree with each other.

float QuadIn(float u) { return u * u; }
float CubicIn(float u) { return u * u * u; }
float QuartIn(float u) { float u2 = u * u; return u2 * u2; }
float QuintIn(float u) { float u2 = u * u; return u2 * u2 * u; }
float SineIn(float u) { return 1.f - std::cos(u * kHalfPi); }
// 2^(10u) rescaled so that it starts at exactly 0 instead of 2^-10.
float ExpoIn(float u) { return (std::exp2(10.f * u) - 1.f) / 1023.f; }
float CircIn(float u) { return 1.f - std::sqrt(std::max(0.f, 1.f - u * u)); }

// Back: u^2 ((s + 1) u - s) dips to -4 s^3 / (27 (s + 1)^2) before rising; these s give a dip
// of a tenth for the in shape and of a fifth for the halves of in-out (which are halved).
constexpr float kBackIn = 1.70158f;
constexpr float kBackInOut = 2.5949095f;
float BackIn(float u, float s) { return u * u * ((s + 1.f) * u - s); }

// A ball dropped from height 1 that lands at t = a and bounces three more times, each bounce
// half as long and a quarter as high as the one before: a (1 + 1 + 1/2 + 1/4) = 1.
float BounceOut(float t) {
    constexpr float a = 1.f / 2.75f;
    if (t < a) return (t / a) * (t / a);
    float start = a;
    float half = a * 0.5f;  // half the length of the current bounce
    for (int bounce = 1; bounce <= 3; ++bounce) {
        float end = start + 2.f * half;
        if (t < end || bounce == 3) {
            float d = t - (start + half);
            float height = (half * half - d * d) / (a * a);
            return 1.f - std::max(0.f, height);
        }
        start = end;
        half *= 0.5f;
    }
    return 1.f;
}
float BounceIn(float u) { return 1.f - BounceOut(1.f - u); }

// Damped oscillations around 1. The frequency puts a zero of the cosine at t = 1, so the
// curve meets 1 there without a jump.
float ElasticOut(float t) { return 1.f - std::exp2(-10.f * t) * std::cos(6.5f * kPi * t); }
float ElasticIn(float u) { return 1.f - ElasticOut(1.f - u); }

// One soft overshoot of about 13 % and a small undershoot, settling at 1.
float SpringOut(float t) { return 1.f - std::exp(-5.f * t) * std::cos(2.5f * kPi * t); }

template <class In>
float Out(In in, float t) { return 1.f - in(1.f - t); }

template <class In>
float InOut(In in, float t) {
    return t < 0.5f ? 0.5f * in(2.f * t) : 1.f - 0.5f * in(2.f - 2.f * t);
}

float BackInOutShape(float u) { return BackIn(u, kBackInOut); }
float BackInShape(float u) { return BackIn(u, kBackIn); }

constexpr const char* kNames[kEaseCount] = {
    "EaseInQuad",    "EaseOutQuad",      "EaseInOutQuad",   "EaseInCubic",      "EaseOutCubic",
    "EaseInOutCubic", "EaseInQuart",     "EaseOutQuart",    "EaseInOutQuart",   "EaseInQuint",
    "EaseOutQuint",  "EaseInOutQuint",   "EaseInSine",      "EaseOutSine",      "EaseInOutSine",
    "EaseInExpo",    "EaseOutExpo",      "EaseInOutExpo",   "EaseInCirc",       "EaseOutCirc",
    "EaseInOutCirc", "Linear",           "Spring",          "EaseInBounce",     "EaseOutBounce",
    "EaseInOutBounce", "EaseInBack",     "EaseOutBack",     "EaseInOutBack",    "EaseInElastic",
    "EaseOutElastic", "EaseInOutElastic",
};

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are answered exactly: a finished tween must land on its target, not next to it.
    // The negated test also turns NaN into 0.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::EaseInQuad: return QuadIn(t);
        case Ease::EaseOutQuad: return Out(QuadIn, t);
        case Ease::EaseInOutQuad: return InOut(QuadIn, t);
        case Ease::EaseInCubic: return CubicIn(t);
        case Ease::EaseOutCubic: return Out(CubicIn, t);
        case Ease::EaseInOutCubic: return InOut(CubicIn, t);
        case Ease::EaseInQuart: return QuartIn(t);
        case Ease::EaseOutQuart: return Out(QuartIn, t);
        case Ease::EaseInOutQuart: return InOut(QuartIn, t);
        case Ease::EaseInQuint: return QuintIn(t);
        case Ease::EaseOutQuint: return Out(QuintIn, t);
        case Ease::EaseInOutQuint: return InOut(QuintIn, t);
        case Ease::EaseInSine: return SineIn(t);
        case Ease::EaseOutSine: return std::sin(t * kHalfPi);
        case Ease::EaseInOutSine: return 0.5f * (1.f - std::cos(t * kPi));
        case Ease::EaseInExpo: return ExpoIn(t);
        case Ease::EaseOutExpo: return Out(ExpoIn, t);
        case Ease::EaseInOutExpo: return InOut(ExpoIn, t);
        case Ease::EaseInCirc: return CircIn(t);
        case Ease::EaseOutCirc: return Out(CircIn, t);
        case Ease::EaseInOutCirc: return InOut(CircIn, t);
        case Ease::Linear: return t;
        case Ease::Spring: return SpringOut(t);
        case Ease::EaseInBounce: return BounceIn(t);
        case Ease::EaseOutBounce: return BounceOut(t);
        case Ease::EaseInOutBounce: return InOut(BounceIn, t);
        case Ease::EaseInBack: return BackInShape(t);
        case Ease::EaseOutBack: return Out(BackInShape, t);
        case Ease::EaseInOutBack: return InOut(BackInOutShape, t);
        case Ease::EaseInElastic: return ElasticIn(t);
        case Ease::EaseOutElastic: return ElasticOut(t);
        case Ease::EaseInOutElastic: return InOut(ElasticIn, t);
    }
    return t;  // a value cast from outside the enumeration moves evenly
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "Unknown";
}

bool EaseFromInt(int value, Ease* out) {
    if (value < 0 || value >= kEaseCount) return false;
    if (out) *out = static_cast<Ease>(value);
    return true;
}

}  // namespace platform
