#include "platform/window/GlDriverPreload.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/OffscreenSurface.h"
#include "platform/render/ShaderProgram.h"

using namespace platform;

// The driver started (and a first shader compiled) on a thread of its own, then let go: the
// driver still serves a context made afterwards, and shaders still compile and link there.
TEST(GlDriverPreload, LeavesTheDriverServingTheContextsMadeAfterIt) {
    { GlDriverPreload preload; }
    std::string why;
    auto surface = OffscreenSurface::Create(16, 16, 0, why);
    if (!surface) GTEST_SKIP() << "no GL here: " << why;
    surface->MakeCurrent();
    ShaderProgram p;
    const char* vertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char* fragment = "out vec4 oColor;\nvoid main() { oColor = vec4(1.0); }\n";
    EXPECT_TRUE(p.Build("probe", nullptr, vertex, fragment, false, why)) << why;
}
