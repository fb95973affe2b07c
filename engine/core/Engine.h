#pragma once
// The engine: clocks, the seeded random source, engine-wide services (input...),
// the current scene and the frame loop. Everything runs on one thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/OnePerType.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace eng {

class Engine;
class Component;

// A step that ended on a missing designer reference: the object path and component
// type whose step it was (empty when not a component's own step) and what was missing.
struct MissingReport {
    std::string object;
    std::string component;
    std::string what;
};

// An engine-wide service that lives across scene loads (input state, ...).
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void beginFrame() {}  // after the clocks advance, before frame step 1
    virtual void endFrame() {}    // after the end of the frame
};

struct EngineOptions {
    uint64_t seed = 1;
    float fixedDeltaTime = 0.02f;
    // Headless runs simulate the wall clock from the frame steps.
    bool realWallClock = false;
};

class Engine {
public:
    using SceneFactory = std::function<std::unique_ptr<Scene>(Engine&, int buildIndex)>;

    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    uint32_t nextId() { return ++lastId_; }

    template <class T>
    T& service() {
        return services_.get<T>(*this);
    }

    // ---- scenes ----
    void setSceneFactory(SceneFactory f) { factory_ = std::move(f); }
    // Requests a load by build index; it happens at the end of the frame.
    void loadScene(int buildIndex) { pendingLoad_ = buildIndex; }
    // Replaces the scene at once (start-up, tests).
    void loadSceneNow(int buildIndex);
    // Makes `scene` the current one at once (tests that build scenes in code).
    Scene& setScene(std::unique_ptr<Scene> scene);
    Scene* scene() const { return scene_.get(); }
    int activeSceneIndex() const { return scene_ ? scene_->buildIndex() : -1; }
    bool loadPending() const { return pendingLoad_ >= 0; }
    // Called after a scene is loaded, before its first frame.
    std::vector<std::function<void(Scene&)>> onSceneLoaded;

    // ---- the loop ----
    // Runs one frame of `dt` seconds of real time (see docs/architecture.md).
    void frame(float dt);
    void runFrames(int count, float dt);
    // Runs frames of `dt` until game time reaches `seconds` (or `stop` says so).
    void runUntil(double seconds, float dt, const std::function<bool()>& stop = {});
    // Called at frame step 7 (windowed runs draw here).
    std::function<void()> onRender;
    // Time left in the physics accumulator; reset when the app comes back.
    void resetAccumulator() { accumulator_ = 0; }
    void setRealWallClock(bool on) { options_.realWallClock = on; }

    uint64_t missingReferences() const;
    // Raised the first time each distinct miss (object, component, what) happens in
    // this engine's life; the count above goes on counting every one.
    Event<const MissingReport&> onMissingReference;
    // Called by the scene for every miss.
    void noteMissing(MissingReport report);

private:
    void unloadScene();

    EngineOptions options_;
    Time time_;
    Random random_;
    uint32_t lastId_ = 0;
    double accumulator_ = 0;
    double wallStart_ = 0;
    uint64_t missingFromOldScenes_ = 0;
    std::set<std::string> missingCauses_;
    int pendingLoad_ = -1;
    SceneFactory factory_;
    // Services outlive the scene, which may use them while tearing down.
    OnePerType<EngineService> services_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace eng
