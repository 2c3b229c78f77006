#pragma once

namespace platform {

// Game time. Never the wall clock: a headless run with a fixed frame length repeats exactly.
struct Time {
    double time = 0;           // seconds since start, at the start of this frame
    double fixedTime = 0;      // the fixed step's own time, inside a fixed step
    float deltaTime = 0;       // the last frame's length
    float fixedDeltaTime = 0.02f;
    long frameCount = 0;
    bool inFixedStep = false;
    // The time a component sees: the fixed time inside a fixed step.
    double Now() const { return inFixedStep ? fixedTime : time; }
};

}  // namespace platform
