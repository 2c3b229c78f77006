/*
 * Holds the process-wide maker, null until set, that each new engine reads.
 */
#include "platform/core/EngineParts.h"

namespace platform {

namespace {
EngineParts::Maker gMaker = nullptr;
}

void EngineParts::SetMaker(Maker maker) { gMaker = maker; }
EngineParts::Maker EngineParts::maker() { return gMaker; }

}  // namespace platform
