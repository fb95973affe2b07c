#include "app/WindowedRun.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/HeadlessRun.h"
#include "engine/alloc/AllocCounter.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/PauseControl.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "game/player/KeyboardSteer.h"

namespace app {

namespace {

// The overlay's free camera: objects tagged for it are shown exactly while the
// overlay is on (shown or hidden ones, anywhere in the tree).
void showFreeCameras(eng::Scene& scene, bool on) {
    std::vector<eng::Object*> stack = scene.roots();
    while (!stack.empty()) {
        eng::Object* o = stack.back();
        stack.pop_back();
        if (o->tag == game::kFreeCameraTag) o->setActive(on);
        for (eng::Object* c : o->children()) stack.push_back(c);
    }
}

using Clock = std::chrono::steady_clock;

}  // namespace

int runWindowed(const AppOptions& options, Session& session) {
    const bool wantShot = !options.screenshotFile.empty();
    std::string why;
    if (!eng::displayConfigured(&why)) {
        if (!wantShot) {
            std::cerr << "webspinner: " << why << "; running headless\n";
            return runHeadless(options, session);
        }
        // A screenshot needs no screen: draw offscreen (EGL) instead.
        std::cerr << "webspinner: " << why << "; drawing offscreen for the screenshot\n";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    eng::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    std::unique_ptr<eng::Window> window;
    try {
        window = std::make_unique<eng::Window>(wo);
    } catch (const eng::WindowError& e) {
        if (wantShot) {
            std::cerr << "webspinner: " << e.what() << "; cannot take the screenshot\n";
            return kExitFailure;
        }
        std::cerr << "webspinner: " << e.what() << "; running headless\n";
        return runHeadless(options, session);
    }

    eng::Engine& engine = session.engine();
    engine.setRealWallClock(true);
    eng::GlRenderer renderer(window->dialect());
    if (!renderer.fontWarning().empty())
        std::cerr << "webspinner: " << renderer.fontWarning() << "\n";
    renderer.overlay().allocationCount = [] { return eng::allocationCount(); };

    eng::Input& input = engine.service<eng::Input>();
    eng::Screen& screen = engine.service<eng::Screen>();
    eng::InputRecorder* recorder = nullptr;
    if (!options.recordFile.empty()) {
        recorder = &engine.service<eng::InputRecorder>();
        recorder->start();
    }
    eng::SdlInputTranslator translator;
    eng::PauseControl pause;
    pause.pauseOnFocusLoss = !wantShot;

    const eng::ScreenMetrics m0 = window->metrics();
    screen.setSize(m0.drawableWidth, m0.drawableHeight);
    screen.pixelsPerDp = eng::pixelsPerDp(m0);
    session.start();

    bool quit = false, shotTaken = false;
    eng::FrameImage shot;
    engine.onRender = [&] {
        eng::Scene* scene = engine.scene();
        const eng::Viewport vp = window->viewport();
        if (scene) renderer.render(*scene, vp);
        // The first frame whose game time reaches --at, read back before the swap.
        if (wantShot && !shotTaken && engine.time().time + 1e-9 >= *options.screenshotAt) {
            shot = eng::readFramebuffer(vp.width, vp.height);
            shotTaken = true;
        }
    };

    Clock::time_point last = Clock::now();
    bool firstFrame = true;
    while (!quit) {
        SDL_Event e;
        const eng::ScreenMetrics metrics = window->metrics();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:  // window closed, or SIGTERM / SIGINT
                    quit = true;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_HIDDEN:
                        case SDL_WINDOWEVENT_MINIMIZED:
                            pause.setHidden(true, engine);
                            break;
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            pause.setHidden(false, engine);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            pause.setFocused(false, engine);
                            input.releaseAll();
                            translator.reset();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            pause.setFocused(true, engine);
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE) quit = true;
                    if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
                        renderer.overlay().toggle();
                        if (eng::Scene* s = engine.scene())
                            showFreeCameras(*s, renderer.overlay().visible);
                    }
                    break;
                case SDL_MOUSEMOTION:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEWHEEL:
                    if (e.type == SDL_MOUSEWHEEL) {
                        renderer.setOverlayMouse(eng::Vec2(-1), false, float(e.wheel.y));
                    } else if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) !=
                               SDL_TOUCH_MOUSEID) {
                        const int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
                        const int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
                        const eng::Vec2 p = eng::windowToScreen({float(x), float(y)}, metrics);
                        const bool held = SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK;
                        renderer.setOverlayMouse({p.x, float(metrics.drawableHeight) - p.y}, held,
                                                 0);
                    }
                    break;
                default:
                    break;
            }
            // A press on the overlay's windows is the overlay's, not the game's.
            if (e.type == SDL_MOUSEBUTTONDOWN && renderer.overlayWantsPointer()) continue;
            // While recording, input goes through the recorder, which passes it on.
            if (auto ev = translator.translate(e, metrics)) {
                if (recorder)
                    eng::deliverInput(*ev, *recorder);
                else
                    eng::deliverInput(*ev, input);
            }
        }
        if (quit) break;

        const eng::ScreenMetrics m = window->metrics();
        if (m.drawableWidth != screen.width || m.drawableHeight != screen.height)
            screen.setSize(m.drawableWidth, m.drawableHeight);
        screen.pixelsPerDp = eng::pixelsPerDp(m);

        const Clock::time_point now = Clock::now();
        float real = std::chrono::duration<float>(now - last).count();
        last = now;
        if (firstFrame) real = 1.0f / 60.0f;
        firstFrame = false;
        renderer.setFrameSeconds(real);
        renderer.overlay().recordFrame(double(real) * 1000.0);

        engine.frame(real * options.speed);
        if (shotTaken) {
            try {
                eng::writePng(shot, options.screenshotFile);
            } catch (const std::exception& ex) {
                std::cerr << "webspinner: " << ex.what() << "\n";
                return kExitFailure;
            }
            break;
        }
        window->swap();

        if (options.untilSeconds && engine.time().time + 1e-9 >= *options.untilSeconds) break;
        if (options.untilWin && session.won()) break;
        // Minimised: nothing to show, so wait for events instead of spinning.
        if (pause.paused() &&
            SDL_GetWindowFlags(window->sdl()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
            SDL_WaitEventTimeout(nullptr, 100);
    }
    engine.onRender = nullptr;

    if (recorder) {
        recorder->stop();
        try {
            recorder->save(options.recordFile);
        } catch (const std::exception& ex) {
            std::cerr << "webspinner: --record: " << ex.what() << "\n";
            return kExitFailure;
        }
    }
    return kExitOk;
}

}  // namespace app
