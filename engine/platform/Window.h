#pragma once
// The SDL2 window with its OpenGL context: 3.3 core through libepoxy, or
// OpenGL ES 3.0 where core is missing; resizable, high-DPI aware, vsync.
#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/core/Math.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/GlUtil.h"
#include "engine/platform/SdlInput.h"

namespace eng {

struct WindowOptions {
    std::string title = "Webspinner";
    int width = 1280, height = 720;  // window points
    bool fullscreen = false;
    bool vsync = true;
    int msaa = 4;  // samples; 0 for none (falls back to none if refused)
    // Software renderers (llvmpipe) pay for every sample on the CPU: several
    // times the frame time for smoother edges. Off unless asked for.
    bool msaaOnSoftware = false;
    // Try OpenGL ES 3.0 first (what a phone gets; checks the shaders' ES dialect).
    bool preferEs = false;
};

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a window can be opened at all: false, with the reason, when no
// display is set (no DISPLAY, WAYLAND_DISPLAY nor SDL_VIDEODRIVER).
bool displayConfigured(std::string* why = nullptr);

class Window {
public:
    // Initialises SDL video and opens the window; throws WindowError with SDL's reason.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    gl::Dialect dialect() const { return dialect_; }
    // Drawable pixels and the pixel ratio.
    Viewport viewport() const;
    ScreenMetrics metrics() const;
    void swap();
    // Makes this window's context the current one (when several are open).
    void makeCurrent();
    // What the context is ("OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe").
    std::string description() const;
    int samples() const { return samples_; }
    // Drawn on the CPU (llvmpipe, softpipe).
    bool software() const { return software_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    gl::Dialect dialect_ = gl::Dialect::Core33;
    int samples_ = 0;
    bool software_ = false;
};

}  // namespace eng
