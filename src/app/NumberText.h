#pragma once
#include "platform/services/NumberText.h"

namespace app {

// The player's options and scripts read numbers as the engine's settings do.
using platform::NumberRead;
using platform::ParseNumber;
using platform::ParseWholeNumber;
using platform::ReadDecimal;

}  // namespace app
