#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/OffscreenSurface.h"
#include "platform/render/ShaderProgram.h"

using namespace platform;

namespace {

const char* kVertex = "layout(location = 0) in vec3 aPos;\nout vec2 vUv;\nvoid main() { vUv = aPos.xy; gl_Position = vec4(aPos, 1.0); }\n";
const char* kFragment = "in vec2 vUv;\nout vec4 oColor;\nuniform vec4 uColor;\nvoid main() { oColor = uColor * vUv.x; }\n";

}  // namespace

// The driver is asked only once the link is done, yet a broken program still says which
// program and which of its shaders failed, or that it does not link.
TEST(ShaderPrograms, BuildAndNameTheFailingShaderOrTheLink) {
    std::string why;
    auto surface = OffscreenSurface::Create(16, 16, 0, why);
    if (!surface) GTEST_SKIP() << "no GL here: " << why;
    surface->MakeCurrent();

    struct Case {
        const char* vertex;
        const char* fragment;
        const char* expect;  // in the error; null when it builds
    };
    const Case cases[] = {
        {kVertex, kFragment, nullptr},
        {"void main() { gl_Position = vec4(undefinedThing); }\n", kFragment, "shader \"probe\": vertex shader: "},
        {kVertex, "out vec4 oColor;\nvoid main() { oColor = vec4(1.0) +; }\n", "shader \"probe\": fragment shader: "},
        // Both compile; the fragment shader reads what the vertex shader never writes.
        {kVertex, "in vec3 vMissing;\nout vec4 oColor;\nvoid main() { oColor = vec4(vMissing, 1.0); }\n",
         "shader \"probe\" does not link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect ? c.expect : "builds");
        ShaderProgram p;
        std::string error;
        const bool built = p.Build("probe", nullptr, c.vertex, c.fragment, false, error);
        if (!c.expect) {
            EXPECT_TRUE(built) << error;
            EXPECT_NE(p.id(), 0u);
            EXPECT_GE(p.Uniform("uColor"), 0);
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(p.id(), 0u);
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << error;
    }
}

// A program linked ahead is what the first Build of the same sources takes, once; one that
// failed is built again so that the error names its shader.
TEST(ShaderPrograms, APrelinkedProgramIsTakenOnceAndAFailedOneStillExplains) {
    std::string why;
    auto surface = OffscreenSurface::Create(16, 16, 0, why);
    if (!surface) GTEST_SKIP() << "no GL here: " << why;
    surface->MakeCurrent();

    // The text changes after the prelink: which program Build gives shows by its uniforms.
    std::string fragment = kFragment;
    fragment.reserve(512);  // rewritten in place below
    const char* const at = fragment.c_str();
    ShaderProgram::Prelink(nullptr, kVertex, fragment.c_str(), false);
    const std::string renamed = "in vec2 vUv;\nout vec4 oColor;\nuniform vec4 uTint0;\nvoid main() { oColor = uTint0 * vUv.x; }\n";
    fragment.replace(0, fragment.size(), renamed);  // same buffer, new text
    ASSERT_EQ(fragment, renamed);
    ASSERT_EQ(fragment.c_str(), at);

    ShaderProgram taken, again;
    std::string error;
    ASSERT_TRUE(taken.Build("probe", nullptr, kVertex, fragment.c_str(), false, error)) << error;
    EXPECT_GE(taken.Uniform("uColor"), 0);  // the program linked ahead
    ASSERT_TRUE(again.Build("probe", nullptr, kVertex, fragment.c_str(), false, error)) << error;
    EXPECT_GE(again.Uniform("uTint0"), 0);  // built now: the prelinked one was taken already
    EXPECT_NE(again.id(), taken.id());

    const char* broken = "out vec4 oColor;\nvoid main() { oColor = vec4(1.0) +; }\n";
    ShaderProgram::Prelink(nullptr, kVertex, broken, false);
    ShaderProgram failed;
    EXPECT_FALSE(failed.Build("probe", nullptr, kVertex, broken, false, error));
    EXPECT_EQ(error.rfind("shader \"probe\": fragment shader: ", 0), 0u) << error;
    ShaderProgram::ForgetPrelinked();
}
