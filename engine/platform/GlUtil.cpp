#include "engine/platform/GlUtil.h"

#include <cstring>
#include <vector>

namespace eng::gl {

std::string versionPrefix(Dialect d) {
    return d == Dialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                               : "#version 330 core\n";
}

Dialect currentDialect() {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return (v && std::strstr(v, "OpenGL ES")) ? Dialect::Es300 : Dialect::Core33;
}

namespace {
GLuint compile(const char* name, GLenum kind, const std::string& src) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(s);
        throw GlError(std::string("shader '") + name + "' (" +
                      (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      ") does not compile: " + log.data());
    }
    return s;
}
}  // namespace

GLuint buildProgram(const char* name, Dialect d, const char* vs, const char* fs) {
    const std::string prefix = versionPrefix(d);
    GLuint v = compile(name, GL_VERTEX_SHADER, prefix + vs);
    GLuint f = 0;
    try {
        f = compile(name, GL_FRAGMENT_SHADER, prefix + fs);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(p);
        throw GlError(std::string("shader '") + name + "' does not link: " + log.data());
    }
    return p;
}

}  // namespace eng::gl
