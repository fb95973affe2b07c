#pragma once
// Small components for the scene file tests: one with a field of every kind a
// scene file can hold, one plain marker. Their hooks write to a per-scene log.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

namespace loadertest {

enum class Kind { fly, ladybug, cricket };

// What the components' hooks did, in order ("Player:create").
struct HookLog : eng::SceneSystem {
    explicit HookLog(eng::Scene&) {}
    std::vector<std::string> entries;
};

struct Probe : eng::Component {
    WS_COMPONENT(Probe)
public:
    float speed = 2.5f;
    int count = 3;
    bool flag = false;
    std::string label = "none";
    eng::Vec3 offset{1, 2, 3};
    eng::Color tint{1, 1, 1, 1};
    Kind kind = Kind::fly;
    std::vector<int> prices{7};
    eng::Ref<eng::Object> target;
    eng::Ref<Probe> peer;
    std::vector<eng::Ref<eng::Object>> points;
    eng::TemplateRef spawn;

    // What the creation hook found.
    bool targetSetAtCreate = false;
    float speedAtCreate = 0;

    void onCreate() override {
        targetSetAtCreate = bool(target);
        speedAtCreate = speed;
        log("create");
    }
    void onEnable() override { log("enable"); }
    void onFirstFrame() override { log("first"); }

private:
    void log(const std::string& what) {
        scene().system<HookLog>().entries.push_back(object().name + ":" + what);
    }
};

struct Marker : eng::Component {
    WS_COMPONENT(Marker)
public:
    int value = 0;
};

inline eng::ComponentRegistry registry() {
    eng::ComponentRegistry r;
    r.add<Probe>();
    r.add<Marker>();
    return r;
}

// Fixture files live here; tests run from the repository root.
inline const std::string kFixtures = "tests/fixtures/loader";

}  // namespace loadertest
