#include "engine/platform/Window.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace eng {

bool displayConfigured(std::string* why) {
#ifdef __EMSCRIPTEN__
    return true;  // a browser page always has its canvas
#endif
    auto set = [](const char* n) {
        const char* v = std::getenv(n);
        return v && *v;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return true;
    if (why) *why = "no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset)";
    return false;
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's built-in suppressions of every program with a window: the same
// driver libraries as tests/sanitizer/lsan.supp, so a windowed run of the sanitizer
// build needs no LSAN_OPTIONS to pass.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\nleak:libglapi.so\n";
}

// The GL driver's libraries keep thread-local data that glibc allocates on first use.
// The sanitizer runtime guesses where such a block starts from a glibc header it
// expects in front of it, and when the block happens to sit 16 bytes into a page it
// guesses wrong: the leak checker then scans a range from address 0xf87 and crashes
// at exit ("Tracer caught signal 11"), in whichever program's heap layout puts it
// there. Without that tracking the blocks are still found, through the thread's own
// table of them, so no leak goes unreported.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The GL driver is loaded with the first context and unloaded when the last one goes;
// the leak checker runs after that and can then name neither the driver's frames nor
// its file, so its suppressions (tests/sanitizer/lsan.supp) could not match. Under
// the sanitizers every library loaded by now stays loaded to the end.
void keepDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepDriverLoaded() {}
#endif

struct ContextTry {
    int profile, major, minor, samples;
};
}  // namespace

Window::Window(const WindowOptions& o) {
    // Touches come as touch events; the fake mouse events they also produce are
    // dropped by the input translator, and mouse events make no fake touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(std::string("cannot start SDL video: ") + SDL_GetError());

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;

    // Most capable first: core 3.3 with multisampling, then without, then ES 3.0.
    std::vector<ContextTry> tries;
    if (o.msaa > 0) tries.push_back({SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, o.msaa});
    tries.push_back({SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0});
    tries.push_back({SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0});
    if (o.preferEs) std::rotate(tries.begin(), tries.end() - 1, tries.end());
    std::string lastError = "no context";
    for (const ContextTry& t : tries) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, t.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, t.samples);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, flags);
        if (!window_) {
            lastError = SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            keepDriverLoaded();
            const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const std::string renderer = r ? r : "";
            software_ = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos ||
                        renderer.find("Software") != std::string::npos;
            if (t.samples > 0 && software_ && !o.msaaOnSoftware) {
                // Try again without multisampling (the next entry).
                SDL_GL_DeleteContext(context_);
                context_ = nullptr;
                SDL_DestroyWindow(window_);
                window_ = nullptr;
                continue;
            }
            dialect_ =
                t.profile == SDL_GL_CONTEXT_PROFILE_ES ? gl::Dialect::Es300 : gl::Dialect::Core33;
            samples_ = t.samples;
            break;
        }
        lastError = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("cannot open an OpenGL 3.3 or ES 3.0 window: " + lastError);
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
#ifdef GL_MULTISAMPLE  // desktop GL; ES and WebGL multisample whenever the buffer has samples
    if (samples_ > 0) glEnable(GL_MULTISAMPLE);
#endif
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ScreenMetrics Window::metrics() const {
    ScreenMetrics m;
    SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
    SDL_GL_GetDrawableSize(window_, &m.drawableWidth, &m.drawableHeight);
    return m;
}

Viewport Window::viewport() const {
    const ScreenMetrics m = metrics();
    Viewport v;
    v.width = m.drawableWidth;
    v.height = m.drawableHeight;
    v.pixelRatio = m.windowWidth > 0 ? float(m.drawableWidth) / float(m.windowWidth) : 1.0f;
    return v;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

std::string Window::description() const {
    auto s = [](GLenum e) {
        const auto* p = reinterpret_cast<const char*>(glGetString(e));
        return std::string(p ? p : "?");
    };
    return "OpenGL " + s(GL_VERSION) + " / " + s(GL_RENDERER) +
           (samples_ ? " / MSAA x" + std::to_string(samples_) : "");
}

}  // namespace eng
