#pragma once
// Small components that record what the engine does to them.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace coretest {

using Log = std::vector<std::string>;

struct Recorder : eng::Component {
    WS_COMPONENT(Recorder)
public:
    Log* log = nullptr;
    std::string tagName = "r";
    eng::Ref<eng::Object> target;
    std::vector<eng::Ref<eng::Object>> targets;
    float speed = 1.0f;
    int ticks = 0;
    int physicsSteps = 0;

    void put(const std::string& what) {
        if (log) log->push_back(tagName + ":" + what);
    }
    void onCreate() override { put("create"); }
    void onEnable() override { put("enable"); }
    void onFirstFrame() override { put("first"); }
    void onPhysicsStep() override {
        ++physicsSteps;
        put("physics");
    }
    void onFrame() override { put("frame"); }
    void onAfterFrame() override { put("after"); }
    void onDisable() override { put("disable"); }
    void onDestroy() override { put("destroy"); }
    void Tick() {
        ++ticks;
        put("tick");
    }
    void UseTarget() { (void)target->name; }
    void SetSpeed(float s) { speed = s; }
};

// Creates an engine with an empty scene; the test keeps `log` alive.
struct World {
    Log log;  // declared first: teardown hooks still write to it
    eng::Engine engine;
    eng::Scene* scene;
    World() { scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "test")); }
    // A recorder whose creation hooks are logged too.
    Recorder& recorder(const std::string& name, eng::Object* parent = nullptr, bool active = true) {
        eng::Object& o = scene->createDormant(name, parent);
        o.setActive(active);
        auto& r = static_cast<Recorder&>(o.addComponent(std::make_unique<Recorder>(), false));
        r.log = &log;
        r.tagName = name;
        scene->awaken(o);
        return r;
    }
};

}  // namespace coretest
