#pragma once
// A run without a window: fixed frames of 1/60 s and a simulated wall clock, as
// fast as the machine goes, so the same seed and script give the same trace.
#include "app/Options.h"
#include "app/Session.h"

namespace app {

// Game seconds a headless run lasts without --until, and the longest wait for a win.
inline constexpr double kHeadlessDefaultSeconds = 60.0;
inline constexpr double kWinTimeoutSeconds = 600.0;

// What a run without a window says it does instead, with how to see the game anyway.
inline const char* const kHeadlessInstead =
    "running headless instead, without a picture (for one: SDL_VIDEODRIVER=offscreen webspinner "
    "--screenshot FILE --at SECONDS; for the events: --trace -)";

// Loads the first scene and runs until --until is met. Returns the exit code:
// 0 done, 1 when --until win saw no win in time. Asset errors propagate.
int runHeadless(const AppOptions& options, Session& session);

}  // namespace app
