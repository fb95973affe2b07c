#pragma once
#include <cstdint>

namespace eng {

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
