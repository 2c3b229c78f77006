#include "platform/render/DriverOptions.h"

#include <cstdlib>

namespace platform {

void DriverOptions::PreferThreadedDriver() {
#ifndef __EMSCRIPTEN__
    setenv("mesa_glthread", "true", 0);  // 0: what the user set stays
#endif
}

}  // namespace platform
