#pragma once
// The web build's OpenGL: WebGL2 through emscripten's OpenGL ES 3.0 headers,
// under the name the desktop build includes (libepoxy).
#include <GLES3/gl3.h>
