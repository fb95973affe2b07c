#pragma once
// Small OpenGL helpers: shader programs built from one source that compiles
// as GLSL 3.30 core and as GLSL ES 3.00 (only the #version prefix differs).
#include <epoxy/gl.h>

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

// Compiles and links; throws GlError with the compiler log and `name`.
GLuint buildProgram(const char* name, Dialect dialect, const char* vertexSource,
                    const char* fragmentSource);

}  // namespace eng::gl
