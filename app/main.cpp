// webspinner: the command line, then a windowed or a headless run.
// Exit codes: 0 done, 1 failure, 2 bad command line, 3 asset error.
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/Session.h"
#include "app/WindowedRun.h"
#include "engine/core/AssetError.h"

namespace {

// One error line: whatever an error holds (a file name, a value from the command
// line), it is printed escaped and cut, so it stays one line and no terminal
// escape gets through. Messages built from escaped parts come through unchanged.
void printError(const std::string& message) {
    std::cerr << "webspinner: " << eng::excerpt(message, 2000) << "\n";
}

// The program's own path, for finding the assets next to it.
std::string programPath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return argv0 ? argv0 : "";
}

int run(const app::AppOptions& options, const std::string& program) {
    try {
#ifdef __EMSCRIPTEN__
        // In a browser the page's frames go on after main returns: the session
        // lives as long as the page.
        app::Session& session = *new app::Session(options, program);
#else
        app::Session session(options, program);
#endif
#if WS_HAVE_RENDER
        if (!options.headless) return app::runWindowed(options, session);
#else
        if (!options.headless)
            std::cerr << "webspinner: built without a window; " << app::kHeadlessInstead << "\n";
#endif
        return app::runHeadless(options, session);
    } catch (const app::UsageError& e) {
        printError(e.what());
        return app::kExitUsage;
    } catch (const eng::AssetError& e) {
        printError(e.what());
        return app::kExitAsset;
    } catch (const std::exception& e) {
        printError(e.what());
        return app::kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output is a failed write to handle (--trace - | head),
    // not a signal that kills the game.
    std::signal(SIGPIPE, SIG_IGN);
    app::AppOptions options;
    try {
        options = app::parseOptions(argc, argv);
    } catch (const app::UsageError& e) {
        printError(e.what());
        return app::kExitUsage;
    }
    if (options.help) {
        std::cout << app::usageText();
        return app::kExitOk;
    }
    if (options.version) {
        std::cout << "webspinner " << WS_VERSION << "\n";
        return app::kExitOk;
    }
    return run(options, programPath(argc > 0 ? argv[0] : nullptr));
}
