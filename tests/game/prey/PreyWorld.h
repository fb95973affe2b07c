#pragma once
// A small meadow for the prey tests: a game state, a walkable ground, two
// waypoints and spawners whose designer values the test writes in JSON. Webs are
// trigger boxes with a stand-in catcher that takes what its capacity allows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/loader/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/prey/Bug.h"
#include "game/prey/BugCatcher.h"
#include "game/prey/BugSpawner.h"

namespace preytest {

inline constexpr float kFrame = 1.0f / 60.0f;

// Takes prey while it has room; counts every offer.
class TestWeb : public eng::Component, public game::BugCatcher {
    WS_COMPONENT(TestWeb)
public:
    int room = 1;
    int offers = 0;
    std::vector<eng::Object*> taken;
    bool AddBug(eng::Object& bug, float weight) override {
        ++offers;
        if (room <= 0) return false;
        --room;
        taken.push_back(&bug);
        return true;
    }
};
inline void TestWeb::describe(eng::TypeBuilder<TestWeb>&) {}
inline WS_COMPONENT_IMPL(TestWeb)

    // Reaches the kinds' protected state.
    struct BugView : game::Bug {
    static bool canMove(const game::Bug& b) { return static_cast<const BugView&>(b).Bug::canMove; }
    static eng::NavAgent* agentOf(const game::Bug& b) {
        return static_cast<const BugView&>(b).Bug::agent.get();
    }
};

struct World {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    game::Gameplay* gameplay = nullptr;

    // `spawners`: JSON objects appended to the scene's objects.
    explicit World(const std::string& spawners = "", uint64_t seed = 1)
        : engine(eng::EngineOptions{seed}) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        std::string text = R"({"objects": [
          {"name": "Gameplay", "components": [{"type": "Gameplay"}]},
          {"name": "Ground", "components": [
            {"type": "BoxCollider", "size": [30, 1, 30], "center": [0, -0.5, 0]},
            {"type": "NavWalkable"}]},
          {"name": "Navigation", "components": [
            {"type": "NavMeshSettings"},
            {"type": "NavAgentType", "typeName": "Prey", "avoidanceQuality": -1, "separation": false,
             "collisionQueryRange": 4}]},
          {"name": "WP0", "position": [-8, 0, 0]},
          {"name": "WP1", "position": [8, 0, 0]},
          {"name": "Centre", "position": [0, 0, 0]},
          {"name": "Library", "//": "loads the templates; spawns nothing",
           "components": [{"type": "BugSpawner", "prefabs": ["TestFly", "TestCricket"],
             "positions": ["Centre"], "waypoints": ["WP0"], "amounts": [0], "seconds": 1000}]})";
        if (!spawners.empty()) text += ",\n" + spawners;
        text += "]}";
        engine.setScene(eng::loadSceneText(engine, registry, text, "prey.json",
                                           WS_SOURCE_DIR "/tests/fixtures/prey", 1));
        scene = engine.scene();
        gameplay = scene->findFirst<game::Gameplay>();
    }
    void frames(int n) { engine.runFrames(n, kFrame); }
    void seconds(float s) { frames(int(s / kFrame + 0.5f)); }

    template <class T>
    T* spawner(const char* name) {
        return scene->find(name)->get<T>();
    }
    // A prey copied from a fixture template at `at`, heading between the waypoints.
    game::Bug& prey(const std::string& tmpl, eng::Vec3 at) {
        eng::TemplateRef t = scene->templateNamed(tmpl);
        eng::Object& o = scene->instantiate(t, at, eng::Quat(1, 0, 0, 0));
        game::Bug* b = o.get<game::Bug>();
        b->waypoints = {eng::Ref<eng::Object>(scene->find("WP0")),
                        eng::Ref<eng::Object>(scene->find("WP1"))};
        return *b;
    }
    // Prey live on layer 3, which layer 0 does not see: webs sit on a layer of their own.
    TestWeb& web(eng::Vec3 at, eng::Vec3 size, int room) {
        eng::Object& o = scene->create("Web");
        o.layer = 8;
        o.setPosition(at);
        auto& box = o.add<eng::BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        auto& w = o.add<TestWeb>();
        w.room = room;
        return w;
    }
};

}  // namespace preytest
