#include "game/core/Splash.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

// Set by the build (the WS_ANALYTICS_KEY cache variable). Without it the reporting
// service refuses the empty key and stays off; the game runs the same.
#ifndef WS_ANALYTICS_KEY
#define WS_ANALYTICS_KEY ""
#endif

namespace game {

Splash::Splash() : key(WS_ANALYTICS_KEY) {}

void Splash::describe(eng::TypeBuilder<Splash>& b) {
    b.routine("StartGame", &Splash::StartGame);
}
WS_COMPONENT_IMPL(Splash)

void Splash::onFirstFrame() {
    // Both services are engine services: they outlive this scene, and starting them
    // again (scene 0 loaded a second time) changes nothing.
    engine().service<eng::analytics::CoreService>().initialize();
    auto& reporting = engine().service<eng::analytics::ReportingService>();
    reporting.setCrashReporting(true);
    reporting.setLogging(true);
    reporting.setLogLevel(eng::analytics::LogLevel::Verbose);
    reporting.setPushMessaging(true);
    reporting.start(key);
    startRoutine("StartGame");
}

eng::Routine Splash::StartGame() {
    co_await eng::WaitSeconds{1.0f};
    engine().loadScene(1);
}

}  // namespace game
