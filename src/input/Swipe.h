#pragma once

namespace input {

// The direction of a swipe; the numbers are stored in scene data.
enum class Swipe : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4, UpLeft = 5, UpRight = 6, DownLeft = 7, DownRight = 8 };

}  // namespace input
