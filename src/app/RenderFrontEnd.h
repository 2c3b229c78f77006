#pragma once

namespace app {

// Sets the player's hooks to the renderer's: a window (or an off-screen surface for
// --headless screenshots) and the world-to-screen locator through the top camera.
// Idempotent; AddSystems calls it.
void InstallRenderFrontEnd();

}  // namespace app
