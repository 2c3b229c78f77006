#pragma once
#include "platform/math/Vec2.h"

namespace input {

// The eight reference directions of swipe classification. Diagonals are not normalised: only
// the sign of their dot products with a unit movement matters against the thresholds used.
struct CardinalDirection {
    static constexpr platform::Vec2 Up{0, 1};
    static constexpr platform::Vec2 Down{0, -1};
    static constexpr platform::Vec2 Right{1, 0};
    static constexpr platform::Vec2 Left{-1, 0};
    static constexpr platform::Vec2 UpRight{1, 1};
    static constexpr platform::Vec2 UpLeft{-1, 1};
    static constexpr platform::Vec2 DownRight{1, -1};
    static constexpr platform::Vec2 DownLeft{-1, -1};
};

}  // namespace input
