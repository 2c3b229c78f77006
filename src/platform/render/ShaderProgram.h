#pragma once
#include <string>
#include <unordered_map>

#include "platform/render/Gl.h"

namespace platform {

// One linked GLSL program. Sources are written once in GLSL ES 3.00 (what WebGL 2 runs);
// the version line is chosen for the context at hand.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // `desktop` builds for a desktop GL 3.3 core context instead of OpenGL ES 3.0. The vertex
    // shader is `vertexLead` (shared functions, may be null) followed by `vertex`.
    bool Build(const char* name, const char* vertexLead, const char* vertex, const char* fragment, bool desktop,
               std::string& error);
    GLuint id() const { return id_; }
    // Compiles and links a program ahead in the context current on this thread: the first
    // Build of the same sources in that context takes it as it is. (A window's thread links
    // the game's programs while the game thread loads the map.)
    static void Prelink(const char* vertexLead, const char* vertex, const char* fragment, bool desktop);
    // Prelinked programs not taken yet are left to their context.
    static void ForgetPrelinked();
    // What tells the context current on this thread apart from others: EGL's current context
    // unless a window made through another API (GLX) gives its own.
    using ContextQuery = const void* (*)();
    static void SetContextQuery(ContextQuery query);
    GLint Uniform(const char* name);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace platform
