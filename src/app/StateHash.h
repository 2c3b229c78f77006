#pragma once
#include <cstdint>

namespace platform {
class Engine;
}

namespace app {

// A hash of every loaded object's name, active flag and world transform, so that two runs can
// be compared beyond their events.
uint64_t StateHash(const platform::Engine& engine);

}  // namespace app
