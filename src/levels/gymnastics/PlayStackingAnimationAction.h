#pragma once

namespace levels::gymnastics {

// What a scout is doing on its run. `Runnning` keeps the spelling the scene data and traces use.
enum class PlayStackingAnimationAction { Idle = 0, Runnning = 1, Jump = 2, Jumping = 3, Landed = 4 };

}  // namespace levels::gymnastics
