#pragma once
#include <cstdint>

namespace eng {

// Has a wait that ends at `end` passed at `now` (seconds)? Clocks are sums of
// float frame times kept in doubles, so a wait of exactly N frames may end a
// rounding crumb after frame N; anything within kWaitTolerance (a microsecond,
// far below a frame and far above the crumbs of hours of play) counts as
// passed. Waits, delayed calls, tweens, input scripts and the loop all ask here.
inline constexpr double kWaitTolerance = 1e-6;
constexpr bool waitPassed(double now, double end) {
    return now + kWaitTolerance >= end;
}
// The same on the wall clock, in milliseconds.
constexpr bool waitPassedMs(double nowMs, double endMs) {
    return nowMs + kWaitTolerance * 1000.0 >= endMs;
}
// What is left of a wait (end - now) is only a rounding crumb, or less.
constexpr bool waitLeftIsCrumb(double left) {
    return left <= kWaitTolerance;
}

// The clocks of one engine. Game time is scaled by timeScale; real time is not;
// the wall clock is real in a windowed run and simulated (advancing with the
// unscaled frame time) in a headless run, so tests are exact.
struct Time {
    double time = 0.0;          // game time, seconds
    double unscaledTime = 0.0;  // real time since start, seconds
    double wallMs = 0.0;        // wall clock, milliseconds
    float deltaTime = 0.0f;     // what code reads: frame step, or the physics step inside one
    float frameDeltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 0.25f;  // a longer frame is clamped to this
    int maxPhysicsStepsPerFrame = 8;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
};

}  // namespace eng
