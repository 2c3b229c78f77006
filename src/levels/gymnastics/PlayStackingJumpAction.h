#pragma once

namespace levels::gymnastics {

// A named jump size; kept for the scene data, the run itself works from the whole-number height.
enum class PlayStackingJumpAction { Small = 0, SmallMedium = 1, Medium = 2, MediumLarge = 3, Large = 4 };

}  // namespace levels::gymnastics
