/*
 * Turns a click on the prompt into a restart of the scene that holds this object.
 */
#include "flow/RestartPrompt.h"

#include "flow/StandaloneLevel.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace flow {

using namespace platform;

void RestartPrompt::Describe(TypeBuilder<RestartPrompt>& t) { t.Operation("RestartClicked", &RestartPrompt::RestartClicked); }

void RestartPrompt::RestartClicked() {
    auto* host = engine().system<StandaloneLevel>();
    // Without the StandaloneLevel system, or outside a scene, the click does nothing.
    if (host && object().scene()) host->Restart(object().scene()->name());
}

}  // namespace flow
