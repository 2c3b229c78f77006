#pragma once

namespace platform {

// Choices made for the GL driver before any context exists, through the environment it reads.
class DriverOptions {
public:
    // Asks Mesa to run its work on a thread of its own (glthread), so that the game's thread
    // only queues the frame's commands, unless the user has said otherwise in
    // `mesa_glthread`. Other drivers ignore it. Call before other threads start: it writes the
    // environment.
    static void PreferThreadedDriver();
};

}  // namespace platform
