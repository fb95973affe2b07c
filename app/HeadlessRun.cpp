#include "app/HeadlessRun.h"

#include <iostream>

namespace app {

int runHeadless(const AppOptions& options, Session& session) {
    constexpr float kFrame = 1.0f / 60.0f;
    eng::Engine& engine = session.engine();
    if (!options.recordFile.empty())
        std::cerr << "webspinner: --record: nothing to record without a window; ignored\n";
    session.start();
    double until = kHeadlessDefaultSeconds;
    if (options.untilSeconds)
        until = *options.untilSeconds;
    else if (options.untilWin)
        until = kWinTimeoutSeconds;
    engine.runUntil(until, kFrame, [&] { return options.untilWin && session.won(); });
    if (options.untilWin && !session.won()) {
        std::cerr << "webspinner: --until win: the level was not won within " << until
                  << " s of game time\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace app
