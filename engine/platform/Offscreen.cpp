/*
 * Opens a window and a renderer for drawing without a display.
 */
#include "engine/platform/Offscreen.h"

#include <cstdlib>

namespace eng {

Offscreen openOffscreen(const OffscreenOptions& options) {
    // Must precede the window, as SDL reads the variable when video starts.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions o;
    o.width = options.width;
    o.height = options.height;
    o.vsync = false;
    o.msaa = options.msaa;
    o.msaaOnSoftware = options.msaaOnSoftware;
    o.preferEs = options.preferEs;
    Offscreen out;
    out.window = std::make_unique<Window>(o);
    // Needs the window's context and dialect.
    out.renderer = std::make_unique<GlRenderer>(out.window->dialect());
    return out;
}

}  // namespace eng
