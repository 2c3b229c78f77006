#pragma once

namespace platform {

// Easing curves. Scene data stores these numbers, so the values never change.
enum class Ease : int {
    EaseInQuad = 0,
    EaseOutQuad = 1,
    EaseInOutQuad = 2,
    EaseInCubic = 3,
    EaseOutCubic = 4,
    EaseInOutCubic = 5,
    EaseInQuart = 6,
    EaseOutQuart = 7,
    EaseInOutQuart = 8,
    EaseInQuint = 9,
    EaseOutQuint = 10,
    EaseInOutQuint = 11,
    EaseInSine = 12,
    EaseOutSine = 13,
    EaseInOutSine = 14,
    EaseInExpo = 15,
    EaseOutExpo = 16,
    EaseInOutExpo = 17,
    EaseInCirc = 18,
    EaseOutCirc = 19,
    EaseInOutCirc = 20,
    Linear = 21,
    Spring = 22,
    EaseInBounce = 23,
    EaseOutBounce = 24,
    EaseInOutBounce = 25,
    EaseInBack = 26,
    EaseOutBack = 27,
    EaseInOutBack = 28,
    EaseInElastic = 29,
    EaseOutElastic = 30,
    EaseInOutElastic = 31,
};

inline constexpr int kEaseCount = 32;

// The curve of a tween that names none.
inline constexpr Ease kDefaultEase = Ease::EaseOutQuad;

// Progress along the curve for t in 0..1 (t outside is clamped). Every curve answers exactly
// 0 at 0 and 1 at 1; spring, back and elastic curves leave 0..1 in between.
float Evaluate(Ease ease, float t);

// "EaseOutQuad" and so on; "Unknown" for a value outside the enumeration.
const char* EaseName(Ease ease);

// For loaded data: false, and *out untouched, when `value` is not one of the curves.
bool EaseFromInt(int value, Ease* out);

}  // namespace platform
