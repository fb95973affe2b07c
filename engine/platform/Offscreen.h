#pragma once
// A window drawn offscreen, with its renderer: what the render tests, the render
// benchmark and tools draw into. Unless SDL_VIDEODRIVER is set already, SDL's
// offscreen driver is used (EGL on Mesa's llvmpipe), so no display is needed.
#include <memory>

#include "engine/platform/GlRenderer.h"
#include "engine/platform/Window.h"

namespace eng {

struct OffscreenOptions {
    int width = 1280, height = 720;
    int msaa = 0;
    bool msaaOnSoftware = false;  // multisampling on llvmpipe too (see WindowOptions)
    bool preferEs = false;
};

struct Offscreen {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
};

// Opens the window (no vsync) and its renderer; throws what they throw
// (WindowError, gl::GlError) when there is no offscreen OpenGL.
Offscreen openOffscreen(const OffscreenOptions& options);

}  // namespace eng
