#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace eng {

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine(EngineOptions options) : options_(options), random_(options.seed) {
    time_.fixedDeltaTime = options.fixedDeltaTime;
    wallStart_ = steadyMs();
}

Engine::~Engine() {
    // Tear the scene down while the services it may use still exist.
    scene_.reset();
}

uint64_t Engine::missingReferences() const {
    return missingFromOldScenes_ + (scene_ ? scene_->missingReferences() : 0);
}

void Engine::noteMissing(MissingReport report) {
    std::string key = report.object;
    key.append(1, '\0').append(report.component).append(1, '\0').append(report.what);
    // Bounded: a level cannot fill the memory with ever new causes.
    if (missingCauses_.size() >= 10000 || !missingCauses_.insert(std::move(key)).second) return;
    onMissingReference.raise(report);
}

// Tears the current scene down, keeping the count of its missing references.
void Engine::unloadScene() {
    if (scene_) {
        scene_->unload();
        missingFromOldScenes_ += scene_->missingReferences();
        scene_.reset();
    }
}

Scene& Engine::setScene(std::unique_ptr<Scene> scene) {
    unloadScene();
    scene_ = std::move(scene);
    for (auto& f : onSceneLoaded) f(*scene_);
    return *scene_;
}

void Engine::loadSceneNow(int buildIndex) {
    if (!factory_) throw std::logic_error("no scene factory set");
    pendingLoad_ = -1;
    // The old level goes first, so its state never meets the new one.
    unloadScene();
    std::unique_ptr<Scene> next = factory_(*this, buildIndex);
    if (!next) throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    scene_ = std::move(next);
    for (auto& f : onSceneLoaded) f(*scene_);
}

// One frame. This is the only place that fixes the order of a frame's steps;
// docs/architecture.md describes it. Inside each step the scene systems run in
// their declared phases (SystemPhase, engine/core/Scene.h):
//   input:       nav, ui
//   physics:     physics world
//   timers:      nav crowd, tweens
//   after-frame: cameras, animators, two-bone IK, UI layout
void Engine::frame(float dt) {
    // Clocks.
    // A NaN frame time would poison every clock for good: it counts as 0.
    const float udt = dt >= 0.0f ? std::min(dt, time_.maximumDeltaTime) : 0.0f;
    ++time_.frameCount;
    time_.unscaledDeltaTime = udt;
    time_.unscaledTime += udt;
    time_.wallMs =
        options_.realWallClock ? steadyMs() - wallStart_ : time_.wallMs + double(udt) * 1000.0;
    time_.frameDeltaTime = udt * time_.timeScale;
    time_.time += time_.frameDeltaTime;
    time_.deltaTime = time_.frameDeltaTime;

    // Services see this frame's clocks, so input due during this frame is applied now.
    // By index: a service may create another one here.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->beginFrame();

    if (Scene* s = scene_.get()) {
        // 1. Input: the UI dispatches pointer events.
        s->runInput();
        // 2. First-frame steps of components that became live.
        s->runFirstFrames();
        // 3. Fixed physics steps.
        const double fixed = time_.fixedDeltaTime;
        accumulator_ += time_.frameDeltaTime;
        int steps = 0;
        while (waitPassed(accumulator_, fixed) && steps < time_.maxPhysicsStepsPerFrame) {
            ++time_.physicsStepCount;
            time_.inPhysicsStep = true;
            time_.deltaTime = float(fixed);
            s->runPhysicsStep(float(fixed));
            accumulator_ -= fixed;
            ++steps;
        }
        // A frame too long for the step cap drops the whole steps it could not run.
        if (accumulator_ >= fixed) accumulator_ = std::fmod(accumulator_, fixed);
        time_.inPhysicsStep = false;
        time_.deltaTime = time_.frameDeltaTime;
        // 4. Frame steps.
        s->runFrame();
        // 5. Delayed calls, sequences, tweens.
        s->runTimers();
        // 6. After-frame steps.
        s->runAfterFrame();
        // 7. Render.
        if (onRender) onRender();
        // 8. End of frame: destroys, then a requested scene load.
        s->runEndOfFrame();
    } else if (onRender) {
        onRender();
    }
    if (pendingLoad_ >= 0) loadSceneNow(pendingLoad_);

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
}

void Engine::runFrames(int count, float dt) {
    for (int i = 0; i < count; ++i) frame(dt);
}

void Engine::runUntil(double seconds, float dt, const std::function<bool()>& stop) {
    while (!waitPassed(time_.time, seconds)) {
        frame(dt);
        if (stop && stop()) break;
    }
}

}  // namespace eng
