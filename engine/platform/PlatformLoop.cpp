#include "engine/platform/PlatformLoop.h"

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/GlRenderer.h"

namespace eng {

namespace {

// Objects tagged for the overlay's free camera are shown exactly while the
// overlay is on (shown or hidden ones, anywhere in the tree).
void showFreeCameras(Scene& scene, bool on) {
    std::vector<Object*> stack = scene.roots();
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->tag == kFreeCameraTag) o->setActive(on);
        for (Object* c : o->children()) stack.push_back(c);
    }
}

// Software and offscreen drivers queue frames without throttling: finish each
// one, or the queue (and the memory it holds) grows without end.
bool mustFinishFrames(const Window& w) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return w.software() || (driver && std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

PlatformLoop::PlatformLoop(Engine& engine, const PlatformOptions& options)
    : engine_(engine), options_(options) {
    window_ = std::make_unique<Window>(options_.window);
    renderer_ = std::make_unique<GlRenderer>(window_->dialect());
    finishFrames_ = mustFinishFrames(*window_);

    engine_.setRealWallClock(true);
    engine_.time().timeScale = options_.timeScale;
    pause_.pauseOnFocusLoss = options_.screenshotFile.empty();
    if (options_.recordInput) {
        recorder_ = &engine_.service<InputRecorder>();
        recorder_->start();
    }
    const ScreenMetrics m = window_->metrics();
    engine_.service<Screen>().setSize(m.drawableWidth, m.drawableHeight);
    engine_.service<Screen>().pixelsPerDp = pixelsPerDp(m);

    engine_.onRender = [this] {
        const Viewport vp = window_->viewport();
        if (Scene* scene = engine_.scene()) renderer_->render(*scene, vp);
        // The first frame whose game time reaches the shot's time, read back
        // before the swap.
        if (!options_.screenshotFile.empty() && !shotTaken_ &&
            waitPassed(engine_.time().time, options_.screenshotAt)) {
            shot_ = readFramebuffer(vp.width, vp.height);
            shotTaken_ = true;
        }
    };
}

PlatformLoop::~PlatformLoop() {
    engine_.onRender = nullptr;
    if (recorder_) recorder_->stop();
    // The renderer's GL objects belong to this window's context.
    window_->makeCurrent();
    renderer_.reset();
}

void PlatformLoop::toggleOverlay() {
    renderer_->overlay().toggle();
    if (Scene* s = engine_.scene()) showFreeCameras(*s, renderer_->overlay().visible);
}

void PlatformLoop::handle(const SDL_Event& e, const ScreenMetrics& m) {
    Input& input = engine_.service<Input>();
    switch (e.type) {
        case SDL_QUIT:  // window closed, or SIGTERM / SIGINT
            end();
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    pause_.setHidden(true, engine_);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    pause_.setHidden(false, engine_);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause_.setFocused(false, engine_);
                    input.releaseAll();
                    translator_.reset();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    pause_.setFocused(true, engine_);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                end();
                return;
            }
            if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) toggleOverlay();
            break;
        case SDL_MOUSEWHEEL:
            renderer_->setOverlayMouse(Vec2(-1), false, float(e.wheel.y));
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also come as fake mouse events: the overlay follows the mouse only.
            if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) !=
                SDL_TOUCH_MOUSEID) {
                const int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
                const int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
                const bool held = SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK;
                renderer_->setOverlayMouse(windowToDrawable({float(x), float(y)}, m), held, 0);
            }
            break;
        default:
            break;
    }
    // A press on the overlay's windows is the overlay's, not the game's.
    if (e.type == SDL_MOUSEBUTTONDOWN && renderer_->overlayWantsPointer()) return;
    if (auto ev = translator_.translate(e, m)) {
        if (options_.onPersonInput) options_.onPersonInput(*ev);
        if (recorder_)
            deliverInput(*ev, *recorder_);
        else
            deliverInput(*ev, input);
    }
}

void PlatformLoop::pumpEvents() {
    const ScreenMetrics m = window_->metrics();
    SDL_Event e;
    while (!finished_ && SDL_PollEvent(&e)) handle(e, m);
}

void PlatformLoop::pace() {
    if (options_.maxFps <= 0) return;
    const auto budget = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options_.maxFps));
    const Clock::time_point due = frameStart_ + budget;
    if (Clock::now() < due) std::this_thread::sleep_until(due);
}

bool PlatformLoop::runOneFrame() {
    if (finished_) return false;
    frameStart_ = Clock::now();
    window_->makeCurrent();  // another window may have drawn since
    pumpEvents();
    if (finished_) return false;

    // A new scene keeps the free cameras in step with the overlay.
    if (engine_.scene() != shownScene_) {
        shownScene_ = engine_.scene();
        if (shownScene_) showFreeCameras(*shownScene_, renderer_->overlay().visible);
    }
    const ScreenMetrics m = window_->metrics();
    Screen& screen = engine_.service<Screen>();
    if (m.drawableWidth != screen.width || m.drawableHeight != screen.height)
        screen.setSize(m.drawableWidth, m.drawableHeight);
    screen.pixelsPerDp = pixelsPerDp(m);

    const Clock::time_point now = Clock::now();
    float real = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    if (firstFrame_) real = 1.0f / 60.0f;
    firstFrame_ = false;
    renderer_->setFrameSeconds(real);
    renderer_->overlay().recordFrame(double(real) * 1000.0);

    engine_.frame(real);
    if (shotTaken_) {
        try {
            writePng(shot_, options_.screenshotFile);
        } catch (const std::exception& ex) {
            error_ = ex.what();
        }
        end();
        return false;
    }
    window_->swap();
    if (finishFrames_) glFinish();

    if (options_.untilSeconds && waitPassed(engine_.time().time, *options_.untilSeconds)) end();
    if (options_.stopWhen && options_.stopWhen()) end();
    if (finished_) return false;
#ifndef __EMSCRIPTEN__  // a page's frames stop by themselves while its tab is hidden
    // Minimised: nothing to show, so wait for events instead of spinning.
    if (pause_.paused() &&
        SDL_GetWindowFlags(window_->sdl()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        SDL_WaitEventTimeout(nullptr, 100);
    else
        pace();
#endif
    return true;
}

int PlatformLoop::run() {
    while (runOneFrame()) {
    }
    return error_.empty() ? 0 : 1;
}

#ifdef __EMSCRIPTEN__
void PlatformLoop::runInBrowser(std::function<void(PlatformLoop&, int)> done) {
    done_ = std::move(done);
    // The animation frames pace the loop; a sleep would only block the page.
    options_.maxFps = 0;
    emscripten_set_main_loop_arg(
        [](void* self) {
            PlatformLoop& loop = *static_cast<PlatformLoop*>(self);
            const bool more = loop.runOneFrame();
            if (!loop.firstFrameShown_) {
                loop.firstFrameShown_ = true;
                EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
            }
            if (more) return;
            emscripten_cancel_main_loop();
            loop.done_(loop, loop.error_.empty() ? 0 : 1);
        },
        this, 0, 0);
}
#endif

}  // namespace eng
