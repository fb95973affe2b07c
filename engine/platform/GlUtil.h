#pragma once
// Small OpenGL helpers: shader programs built from one source that compiles
// as GLSL 3.30 core and as GLSL ES 3.00 (only the #version prefix differs).
#include <epoxy/gl.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace eng::gl {

enum class Dialect { Core33, Es300 };

// The lines that start every shader of `dialect` ("#version 330 core" or
// "#version 300 es" with a default float precision).
std::string versionPrefix(Dialect dialect);
// Picks the dialect of the current context (ES contexts report "OpenGL ES").
Dialect currentDialect();

class GlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One shader stage's source in parts, joined in order after the version prefix:
// shared preludes (GLSL helpers several shaders use) first, then its own code.
using ShaderParts = std::initializer_list<const char*>;

// Compiles and links; throws GlError with the compiler log and `name`.
GLuint buildProgram(const char* name, Dialect dialect, ShaderParts vertex, ShaderParts fragment);

// The info log of a shader or a program ("" when there is none).
std::string shaderLog(GLuint shader);
std::string programLog(GLuint program);

}  // namespace eng::gl
