#pragma once

namespace platform {

// Screen and device facts.
struct Screen {
    int width = 1280;
    int height = 720;
    // Seconds before the device dims; -1 never sleeps.
    int sleepTimeout = 0;
    // A development run (--dev): the stand-in for running inside an authoring tool.
    bool devRun = false;
    static constexpr int kNeverSleep = -1;
};

}  // namespace platform
