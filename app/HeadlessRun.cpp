#include "app/HeadlessRun.h"

#include <algorithm>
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
    else if (options.screenshotAt)
        until = std::max(until, *options.screenshotAt);  // the run goes on to the snapshot
    engine.runUntil(until, kFrame,
                    [&] { return (options.untilWin && session.won()) || session.finished(); });
    // A snapshot ends the run where it was asked for; a trace that failed ends it too.
    if (session.finished()) return session.finish(kExitOk);
    if (!options.snapshotFile.empty()) {
        // The run ended (a win, the give-up time) before the snapshot's time: no file.
        std::cerr << "webspinner: --snapshot: the run ended at " << engine.time().time
                  << " s of game time, before --at " << *options.screenshotAt
                  << "; no snapshot written\n";
        return session.finish(kExitFailure);
    }
    if (options.untilWin && !session.won()) {
        std::cerr << "webspinner: --until win: the level was not won within " << until
                  << " s of game time\n";
        return session.finish(kExitFailure);
    }
    return session.finish(kExitOk);
}

}  // namespace app
