#include <cstdlib>

#include "app/Player.h"
#include "platform/render/DriverOptions.h"

int main(int argc, char** argv) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The game takes no typed text, so X's table of composed characters (read while SDL's
    // video starts, about 10 ms) is never used. Set before any thread runs; a user's own
    // choice stands.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    platform::DriverOptions::PreferThreadedDriver();
    return app::RunPlayer(argc, argv);
}
