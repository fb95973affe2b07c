/*
 * Turns shader source parts into a linked program for either GLSL dialect. buildProgram compiles
 * both stages behind the same version prefix, links them and hands the program to the caller, who
 * then owns it. Failures become GlError carrying the driver's log, read before the failed object
 * is deleted.
 */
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
    // A null version string counts as desktop core.
    return (v && std::strstr(v, "OpenGL ES")) ? Dialect::Es300 : Dialect::Core33;
}

namespace {

// Both logs are read the same way, through the matching pair of calls.
template <class GetIv, class GetLog>
std::string infoLog(GLuint id, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the terminator and is 0 without a log; one zero byte then still
    // gives a valid empty string.
    std::vector<char> log(size_t(len > 0 ? len : 1), '\0');
    getLog(id, GLsizei(log.size()), nullptr, log.data());
    return log.data();
}

GLuint compile(const char* name, GLenum kind, const std::string& prefix, ShaderParts parts) {
    std::string src = prefix;
    // Joined into one string so the #version line stays first, as GLSL requires.
    for (const char* part : parts) src += part;
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = shaderLog(s);
        glDeleteShader(s);
        throw GlError(std::string("shader '") + name + "' (" +
                      (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      ") does not compile: " + log);
    }
    return s;
}
}  // namespace

std::string shaderLog(GLuint shader) {
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string programLog(GLuint program) {
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

GLuint buildProgram(const char* name, Dialect d, ShaderParts vs, ShaderParts fs) {
    const std::string prefix = versionPrefix(d);
    GLuint v = compile(name, GL_VERTEX_SHADER, prefix, vs);
    GLuint f = 0;
    try {
        f = compile(name, GL_FRAGMENT_SHADER, prefix, fs);
    } catch (...) {
        // The vertex shader already exists when the fragment stage throws, so it is freed before
        // passing the error on.
        glDeleteShader(v);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = programLog(p);
        glDeleteProgram(p);
        throw GlError(std::string("shader '") + name + "' does not link: " + log);
    }
    return p;
}

}  // namespace eng::gl
