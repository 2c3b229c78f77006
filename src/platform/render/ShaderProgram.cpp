#include "platform/render/ShaderProgram.h"

#include <atomic>
#include <mutex>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#endif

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

// Compiles both stages and links them; the stages stay for the caller to ask about and delete.
GLuint CompileAndLink(const char* lead, const char* vertex, const char* fragment, bool desktop, GLuint& vs, GLuint& fs) {
    vs = Compile(GL_VERTEX_SHADER, lead, vertex, desktop);
    fs = Compile(GL_FRAGMENT_SHADER, nullptr, fragment, desktop);
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    return id;
}

struct Prelinked {
    const void* context;
    const char *lead, *vertex, *fragment;
    bool desktop;
    GLuint id;
};
std::mutex prelinkedLock;
std::vector<Prelinked> prelinked;

const void* EglContext() {
#ifdef __EMSCRIPTEN__
    return nullptr;
#else
    return eglGetCurrentContext();
#endif
}
std::atomic<ShaderProgram::ContextQuery> contextQuery{&EglContext};

// Prelinked programs belong to one context: found again only with it current.
const void* CurrentContext() { return contextQuery.load()(); }

// The program linked ahead for these sources in the current context, taken out of the list;
// 0 when there is none.
GLuint TakePrelinked(const char* lead, const char* vertex, const char* fragment, bool desktop) {
    std::lock_guard<std::mutex> lock(prelinkedLock);
    if (prelinked.empty()) return 0;
    const void* context = CurrentContext();
    for (auto it = prelinked.begin(); it != prelinked.end(); ++it)
        if (context && it->context == context && it->lead == lead && it->vertex == vertex && it->fragment == fragment &&
            it->desktop == desktop) {
            GLuint id = it->id;
            prelinked.erase(it);
            return id;
        }
    return 0;
}

}  // namespace

void ShaderProgram::Prelink(const char* vertexLead, const char* vertex, const char* fragment, bool desktop) {
    const void* context = CurrentContext();
    if (!context) return;
    GLuint vs = 0, fs = 0;
    GLuint id = CompileAndLink(vertexLead, vertex, fragment, desktop, vs, fs);
    // Flagged now, gone with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    std::lock_guard<std::mutex> lock(prelinkedLock);
    prelinked.push_back({context, vertexLead, vertex, fragment, desktop, id});
}

void ShaderProgram::SetContextQuery(ContextQuery query) { contextQuery = query ? query : &EglContext; }

void ShaderProgram::ForgetPrelinked() {
    std::lock_guard<std::mutex> lock(prelinkedLock);
    prelinked.clear();
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const char* name, const char* vertexLead, const char* vertex, const char* fragment, bool desktop,
                          std::string& error) {
    ScopedTimer timer("shader", name);
    if (GLuint ready = TakePrelinked(vertexLead, vertex, fragment, desktop)) {
        GLint ok = 0;
        glGetProgramiv(ready, GL_LINK_STATUS, &ok);
        if (ok) {
            id_ = ready;
            return true;
        }
        // Built again below, to say what is wrong.
        glDeleteProgram(ready);
    }
    // Nothing is asked of the driver until the link is done: each question waits for the work
    // before it (in a browser, a round trip to the GPU process), and the compile status is
    // needed only to explain a failed link.
    GLuint vs = 0, fs = 0;
    id_ = CompileAndLink(vertexLead, vertex, fragment, desktop, vs, fs);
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
