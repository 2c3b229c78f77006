#include "platform/render/ShaderProgram.h"

#include <vector>

#include "platform/services/ScopedTimer.h"

namespace platform {

namespace {

GLuint Compile(GLenum kind, const char* lead, const char* source, bool desktop) {
    const char* header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    const char* parts[3] = {header, lead ? lead : "", source};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    return s;
}

// The shader's compile log when it did not compile; empty when it did.
std::string CompileFailure(GLuint s, GLenum kind) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    return std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const char* name, const char* vertexLead, const char* vertex, const char* fragment, bool desktop,
                          std::string& error) {
    ScopedTimer timer("shader", name);
    // Nothing is asked of the driver until the link is done: each question waits for the work
    // before it (in a browser, a round trip to the GPU process), and the compile status is
    // needed only to explain a failed link.
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexLead, vertex, desktop);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, nullptr, fragment, desktop);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string why = CompileFailure(vs, GL_VERTEX_SHADER);
        if (why.empty()) why = CompileFailure(fs, GL_FRAGMENT_SHADER);
        if (!why.empty()) {
            error = std::string("shader \"") + name + "\": " + why;
        } else {
            GLint len = 0;
            glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
            glGetProgramInfoLog(id_, len, nullptr, log.data());
            error = std::string("shader \"") + name + "\" does not link: " + log.data();
        }
        glDeleteProgram(id_);
        id_ = 0;
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return ok != 0;
}

GLint ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace platform
