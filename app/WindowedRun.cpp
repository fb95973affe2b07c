/*
 * Fills the platform loop's settings from the command line options, plays the session through that
 * loop and turns the outcome into an exit code. With no display, or when the window fails to open,
 * the same session goes to runHeadless, unless a screenshot was asked for. The loop is built
 * before the session starts, so a fallback hands over a session not yet started here. On the
 * desktop the loop is then destroyed before the input recording is saved.
 */
#include "app/WindowedRun.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/HeadlessRun.h"
#include "app/PlayerBot.h"
#include "engine/alloc/AllocCounter.h"
#include "engine/input/InputScript.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/PlatformLoop.h"

namespace app {

int runWindowed(const AppOptions& options, Session& session) {
    const bool wantShot = !options.screenshotFile.empty();
    std::string why;
    if (!eng::displayConfigured(&why)) {
        if (!wantShot) {
            std::cerr << "webspinner: " << why << "; " << kHeadlessInstead << "\n";
            return runHeadless(options, session);
        }
        // A screenshot needs no screen: draw offscreen (EGL) instead.
        std::cerr << "webspinner: " << why << "; drawing offscreen for the screenshot\n";
        // Must come before the PlatformLoop is built, since SDL reads this variable when its video
        // starts. The 1 replaces a value already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    eng::PlatformOptions po;
    po.window.width = options.width;
    po.window.height = options.height;
    po.window.fullscreen = options.fullscreen;
    po.timeScale = options.speed;
    po.untilSeconds = options.untilSeconds;
    // A win ends the run only with untilWin, a finished session in either case. Both captures are
    // references, so session and options must outlive the loop.
    po.stopWhen = [&session, &options] {
        return (options.untilWin && session.won()) || session.finished();
    };
    po.screenshotFile = options.screenshotFile;
    if (options.screenshotAt) po.screenshotAt = *options.screenshotAt;
    po.recordInput = !options.recordFile.empty();
    po.maxFps = options.maxFps;
    if (PlayerBot* bot = session.bot()) {
        // Attract mode: the first touch, click or key of a person ends the bot's play.
        po.onPersonInput = [bot](const eng::InputEvent& e) {
            using Kind = eng::InputEvent::Kind;
            // Pointer moves and releases are ignored, so a mouse that merely drifts leaves the bot
            // playing.
            if (e.kind == Kind::PointerDown || e.kind == Kind::KeyDown) bot->handBack();
        };
    }

    std::unique_ptr<eng::PlatformLoop> loop;
    try {
        loop = std::make_unique<eng::PlatformLoop>(session.engine(), po);
    } catch (const eng::WindowError& e) {
        // A headless run could not deliver the picture, so this is a failure instead of a
        // fallback.
        if (wantShot) {
            std::cerr << "webspinner: " << e.what() << "; cannot take the screenshot\n";
            return kExitFailure;
        }
        std::cerr << "webspinner: " << e.what() << "; " << kHeadlessInstead << "\n";
        return runHeadless(options, session);
    }
    if (!loop->renderer().fontWarning().empty())
        std::cerr << "webspinner: " << loop->renderer().fontWarning() << "\n";
    loop->renderer().overlay().allocationCount = [] { return eng::allocationCount(); };

    session.start();
#ifdef __EMSCRIPTEN__
    // In a browser the page's animation frames run the loop after main has
    // returned: the loop lives as long as the page, which gets the exit code.
    loop.release()->runInBrowser([](eng::PlatformLoop& l, int code) {
        if (code != 0) std::cerr << "webspinner: " << l.error() << "\n";
        emscripten_force_exit(code);
    });
    return kExitOk;
#endif
    if (loop->run() != 0) {
        std::cerr << "webspinner: " << loop->error() << "\n";
        return kExitFailure;
    }
    loop.reset();  // stops the recorder

    // Saving can throw, for instance on a bad path; the run then counts as failed although the
    // play itself went through.
    if (!options.recordFile.empty()) {
        try {
            session.engine().service<eng::InputRecorder>().save(options.recordFile);
        } catch (const std::exception& ex) {
            std::cerr << "webspinner: --record: " << ex.what() << "\n";
            return kExitFailure;
        }
    }
    return session.finish(kExitOk);
}

}  // namespace app
