#pragma once
// A run in a window: the renderer, real time, the debug overlay.
#include "app/Options.h"
#include "app/Session.h"

namespace app {

// Opens the window, loads the first scene and runs until the window closes or
// --until is met. Returns the exit code.
int runWindowed(const AppOptions& options, Session& session);

}  // namespace app
