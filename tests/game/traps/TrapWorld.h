#pragma once
// A build spot with its web on a flat ground, a spider that walks onto it, and prey
// made in code: the smallest world in which webs are built, catch, spin and break.
// The spot is a small scene file, so its designer values are set the way a level
// sets them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldImage.h"
#include "engine/ui/WorldLabel.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"
#include "game/traps/Trap.h"
#include "game/traps/TrapSpawner.h"

namespace traptest {

inline constexpr float kFrame = 1.0f / 60.0f;

// A prey kind that does what the real kinds do when they meet a web: offer
// themselves once, and stop for good when a web keeps them. Its cocoon end only
// marks it finished.
class NetBug : public game::Bug {
    WS_COMPONENT(NetBug)
public:
    std::vector<std::pair<int32_t, float>> progress;
    int cocoonEnds = 0;
    int offers = 0;
    bool once = false;

    void ExtraStart() override {}
    void CocoonProgress(int32_t id, float p) override {
        if (id == int32_t(object().id())) progress.emplace_back(id, p);
    }
    void CocoonEnd() override {
        onCoocon = true;
        ++cocoonEnds;
    }
    void onTriggerEnter(eng::Collider& other) override {
        game::Trap* web = other.object().get<game::Trap>();
        if (!web || once) return;
        ++offers;
        if (!web->AddBug(object(), weight)) return;
        once = true;
        captured = true;
        canMove = false;
    }
};

// The scene: game state, a walkable ground with two waypoints on a line through the
// web, the spider 6 units in front of the spot, and the spot at the origin whose
// web stands 2 units behind it (on layer 8, which sees the prey on layer 3).
inline std::string trapScene(float coldDown, int levelRequired, float maxWeigth,
                             float maxResistence) {
    auto f = [](float v) { return std::to_string(v); };
    return R"({
  "name": "Traps",
  "objects": [
    { "name": "Gameplay", "components": [{ "type": "Gameplay" }] },
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [{ "type": "BoxCollider", "size": [40, 1, 40] }, { "type": "NavWalkable" }] },
    { "name": "Navigation", "components": [{ "type": "NavMeshSettings" },
      { "type": "NavAgentType", "typeName": "Prey", "avoidanceQuality": -1, "separation": false }] },
    { "name": "WestEnd", "position": [-7, 0, 2] },
    { "name": "EastEnd", "position": [7, 0, 2] },
    { "name": "Library", "//": "loads the prey template; spawns nothing",
      "components": [{ "type": "BugSpawner", "prefabs": ["TestCricket"], "positions": ["WestEnd"],
        "waypoints": ["EastEnd"], "amounts": [0], "seconds": 1000 }] },
    { "name": "Spider", "tag": "Player", "position": [0, 0.4, -6],
      "components": [
        { "type": "Rigidbody", "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true },
        { "type": "SphereCollider", "radius": 0.4 },
        { "type": "Animator" },
        { "type": "SpiderBase", "speed": 4, "workSpeed": 1, "maxAmount": 3, "head": "./Head", "cocoons": "./Back" }
      ],
      "children": [ { "name": "Head" }, { "name": "Back", "position": [0, 0.5, -0.3] } ] },
    { "name": "Spot", "position": [0, 0, 0],
      "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [1.6, 1, 1.6], "center": [0, 0.5, 0] },
        { "type": "TrapSpawner", "trapParent": "./TrapParent", "coldDown": )" +
           f(coldDown) + R"(, "portal": "./Portal", "logo": "./Logo", "vfx": "Sparkle",
          "colorDefault": [1, 1, 1, 1], "colorInside": [0, 1, 0, 1], "colorCant": [1, 0, 0, 1],
          "levelRequired": )" +
           std::to_string(levelRequired) + R"(, "required": "./Required", "load": "./Portal/Load" }
      ],
      "children": [
        { "name": "Portal", "components": [{ "type": "MeshRenderer", "mesh": "torus" }],
          "children": [ { "name": "Load", "active": false,
            "components": [{ "type": "WorldImage", "fillAmount": 0 }] } ] },
        { "name": "Logo" },
        { "name": "Required", "active": false, "components": [{ "type": "WorldLabel" }] },
        { "name": "TrapParent", "position": [0, 0, 2], "children": [ { "name": "Web", "layer": 8,
          "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [2, 1, 1], "center": [0, 0.5, 0] },
            { "type": "Trap", "maxWeigth": )" +
           f(maxWeigth) + R"(, "maxResistence": )" + f(maxResistence) + R"(,
              "midPoint": "./Mid", "amount": "./Alert/Amount", "tresistance": "./Resist", "alertPopup": "./Alert" }
          ],
          "children": [
            { "name": "Mid" }, { "name": "Resist", "components": [{ "type": "WorldLabel" }] },
            { "name": "Alert", "children": [ { "name": "Amount", "components": [{ "type": "WorldLabel" }] } ] }
          ] } ] }
      ] }
  ]
})";
}

struct TrapWorld {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    game::Gameplay* gameplay = nullptr;
    eng::Object* spiderObj = nullptr;
    game::SpiderBase* spider = nullptr;
    eng::Animator* spiderAnim = nullptr;
    eng::Object* spotObj = nullptr;
    game::TrapSpawner* spot = nullptr;
    eng::Object* trapParent = nullptr;
    eng::Object* webObj = nullptr;
    game::Trap* web = nullptr;
    eng::Object* portal = nullptr;
    eng::Object* logo = nullptr;
    eng::Object* popup = nullptr;
    eng::WorldLabel* amount = nullptr;
    eng::WorldLabel* required = nullptr;
    eng::WorldImage* load = nullptr;

    // Events seen, in order.
    std::vector<std::pair<int32_t, float>> progress;
    std::vector<uint32_t> completed;  // cocoon object ids
    std::vector<int32_t> destroyed;   // build spot ids

    explicit TrapWorld(float coldDown = 3, int levelRequired = 1, float maxWeigth = 10,
                       float maxResistence = 3) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        scene = &engine.setScene(eng::loadSceneText(
            engine, registry, trapScene(coldDown, levelRequired, maxWeigth, maxResistence),
            "traps.json", WS_SOURCE_DIR "/tests/fixtures/traps", 1));
        gameplay = scene->findFirst<game::Gameplay>();
        spiderObj = scene->find("Spider");
        spider = spiderObj->get<game::SpiderBase>();
        spiderAnim = spiderObj->get<eng::Animator>();
        spotObj = scene->find("Spot");
        spot = spotObj->get<game::TrapSpawner>();
        trapParent = scene->find("Spot/TrapParent");
        webObj = scene->find("Spot/TrapParent/Web");
        web = webObj->get<game::Trap>();
        portal = scene->find("Spot/Portal");
        logo = scene->find("Spot/Logo");
        popup = scene->find("Spot/TrapParent/Web/Alert");
        amount = scene->find("Spot/TrapParent/Web/Alert/Amount")->get<eng::WorldLabel>();
        required = scene->find("Spot/Required")->get<eng::WorldLabel>();
        load = scene->find("Spot/Portal/Load")->get<eng::WorldImage>();
        gameplay->OnCocoonProgress.subscribe<&TrapWorld::onProgress>(this);
        gameplay->OnCocoonCompleted.subscribe<&TrapWorld::onCompleted>(this);
        gameplay->OnTrapDestroy.subscribe<&TrapWorld::onDestroyed>(this);
        frames(1);
    }
    void onProgress(int32_t id, float p) { progress.emplace_back(id, p); }
    void onCompleted(eng::Rigidbody& body) { completed.push_back(body.object().id()); }
    void onDestroyed(int32_t id) { destroyed.push_back(id); }

    void frames(int n) { engine.runFrames(n, kFrame); }
    void seconds(float s) { frames(int(s / kFrame + 0.5f)); }
    // Puts the spider on the spot (or away from it), at rest.
    void standOnSpot() { place(eng::Vec3(0, 0.4f, 0)); }
    void walkAway() { place(eng::Vec3(0, 0.4f, -6)); }
    void place(eng::Vec3 p) {
        spiderObj->setPosition(p);
        spiderObj->get<eng::Rigidbody>()->setVelocity(eng::Vec3(0.0f));
    }
    // Stands on the spot until the web is built.
    void buildWeb() {
        standOnSpot();
        for (int k = 0; k < 600 && !spot->TrapMode(); ++k) frames(1);
        ASSERT_TRUE(spot->TrapMode());
    }

    // A prey lying at `at` (away from the web unless put into it).
    NetBug& prey(float weight, eng::Vec3 at = eng::Vec3(8, 0.3f, 8)) {
        eng::Object& o = scene->create("Prey");
        o.setPosition(at);
        auto& rb = o.add<eng::Rigidbody>();
        rb.isKinematic = true;
        // A see-through body: a caught prey set down in front of the spider must not
        // shove it away.
        auto& shape = o.add<eng::SphereCollider>();
        shape.radius = 0.25f;
        shape.isTrigger = true;
        o.add<eng::Animator>();
        eng::Object& c = scene->create("Cocoon", &o);
        c.setActive(false);
        auto& b = o.add<NetBug>();
        b.weight = weight;
        b.cocoon.reset(&c);
        return b;
    }
    // A prey handed straight to the web, as if it had walked in.
    NetBug& caught(float weight) {
        NetBug& b = prey(weight);
        EXPECT_TRUE(web->AddBug(b.object(), weight));
        b.once = b.captured = true;
        return b;
    }
    static int32_t idOf(const NetBug& b) { return int32_t(b.object().id()); }
};

}  // namespace traptest
