#include "platform/render/ShaderProgram.h"

#include <vector>

#include "platform/services/ScopedTimer.h"

namespace platform {

namespace {

GLuint Compile(GLenum kind, const char* lead, const char* source, bool desktop, std::string& error) {
    const char* header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    const char* parts[3] = {header, lead ? lead : "", source};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const char* name, const char* vertexLead, const char* vertex, const char* fragment, bool desktop,
                          std::string& error) {
    ScopedTimer timer("shader", name);
    std::string err;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexLead, vertex, desktop, err);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, nullptr, fragment, desktop, err) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = std::string("shader \"") + name + "\": " + err;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("shader \"") + name + "\" does not link: " + log.data();
        glDeleteProgram(id_);
        id_ = 0;
        return false;
    }
    return true;
}

GLint ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace platform
