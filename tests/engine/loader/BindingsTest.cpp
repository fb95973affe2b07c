// Bindings from scene files that call named operations when the level starts and
// when a tagged object enters or leaves a trigger volume.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/loader/Bindings.h"
#include "engine/loader/SceneLoader.h"

namespace {

// Records what the bindings did to it. Start counts its calls and Add sums its arguments, so a
// test can pick arguments whose sum shows which calls ran: 1 for entering and 100 for leaving give
// 101 after one of each.
struct Tally : eng::Component {
    WS_COMPONENT(Tally)
public:
    int starts = 0;
    int total = 0;
    void Start() { ++starts; }
    void Add(int n) { total += n; }
};
// These names are what a binding's "op" may say. Add takes an int, which the file gives as "arg";
// Start takes nothing.
void Tally::describe(eng::TypeBuilder<Tally>& b) {
    b.op("Start", &Tally::Start).op("Add", &Tally::Add);
}
WS_COMPONENT_IMPL(Tally)

constexpr float kDt = 1.0f / 50.0f;

// A scene with a Tally on the object Game, followed by the objects a test passes in. Game is entry
// 0, so the test's first object is /objects/1 in error pointers. A comma already precedes the
// passed text, so it must hold at least one object. Loading happens in the constructor, and load
// errors are thrown from there.
struct Level {
    eng::Engine engine;
    eng::ComponentRegistry registry;
    eng::Scene* scene = nullptr;
    explicit Level(const std::string& objects) {
        eng::registerEngineTypes(registry);
        registry.add<Tally>();
        scene = &engine.setScene(eng::loadSceneText(
            engine, registry,
            R"({"objects": [{"name": "Game", "components": [{"type": "Tally"}]}, )" + objects +
                "]}",
            "bindings.json", "", 1));
    }
    Tally& tally() { return *scene->find("Game")->get<Tally>(); }
    void frames(int n) { engine.runFrames(n, kDt); }
};

TEST(StartBindings, CallOnTheFirstFrameOrWhenFirstShown) {
    Level l(R"(
        {"name": "Now", "components": [{"type": "StartBindings", "onStart": [
            {"target": "Game", "component": "Tally", "op": "Start"},
            {"target": "Game", "component": "Tally", "op": "Add", "arg": 4}]}]},
        {"name": "Later", "active": false, "components": [{"type": "StartBindings", "onStart": [
            {"target": "Game", "component": "Tally", "op": "Start"}]}]})");
    EXPECT_EQ(l.tally().starts, 0);  // nothing runs while the file is read
    l.frames(1);
    EXPECT_EQ(l.tally().starts, 1);
    EXPECT_EQ(l.tally().total, 4);
    l.frames(5);
    EXPECT_EQ(l.tally().starts, 1);  // once
    // Later was inactive for the six frames so far, so its binding is still due. It runs in the
    // frame after activation and takes starts from 1 to 2.
    l.scene->find("Later")->setActive(true);
    l.frames(1);
    EXPECT_EQ(l.tally().starts, 2);
}

TEST(StartBindings, AFaultyCallEndsOnlyItself) {
    Level l(R"(
        {"name": "Gone", "components": [{"type": "Tally"}]},
        {"name": "Calls", "components": [{"type": "StartBindings", "onStart": [
            {"target": "Gone", "component": "Tally", "op": "Start"},
            {"target": "Game", "component": "Tally", "op": "Add", "arg": "x"},
            {"target": "Game", "component": "Tally", "op": "Add", "arg": 2}]}]})");
    // Destroyed only after loading, because a target that names no object is refused while the
    // file is read.
    l.scene->find("Gone")->destroy();
    const uint64_t before = l.engine.missingReferences();
    l.frames(1);
    // Start on Gone would have counted in Gone's own Tally. The sum 2 here shows that the third
    // call ran although the two before it failed. An argument of the wrong kind, unlike an unknown
    // op, does not stop the load.
    EXPECT_EQ(l.tally().total, 2);
    EXPECT_EQ(l.engine.missingReferences(), before + 1);  // the target that is gone
    // The gone target is counted by the engine and not here, so the two faults give one each.
    EXPECT_EQ(l.scene->find("Calls")->get<eng::StartBindings>()->failedBindings(), 1);  // "x"
}

TEST(TriggerBindings, CallWhenATaggedObjectEntersAndLeaves) {
    Level l(R"(
        {"name": "Zone", "position": [0, 0, 10], "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
            {"type": "TriggerBindings", "tag": "Player",
             "onEnter": [{"target": "Game", "component": "Tally", "op": "Add", "arg": 1}],
             "onLeave": [{"target": "Game", "component": "Tally", "op": "Add", "arg": 100}]}]},
        {"name": "Spider", "tag": "Player", "components": [
            {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.4}]},
        {"name": "Stone", "components": [
            {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.4}]})");
    // Both movers start at the origin, 10 units from the zone's centre, with the same kinematic
    // body and sphere. What sets them apart for the trigger is the tag.
    eng::Object& spider = *l.scene->find("Spider");
    eng::Object& stone = *l.scene->find("Stone");
    l.frames(2);
    stone.setPosition(eng::Vec3(0, 0, 10));  // not tagged: no call
    l.frames(3);
    EXPECT_EQ(l.tally().total, 0);
    spider.setPosition(eng::Vec3(0, 0, 10));
    l.frames(3);
    EXPECT_EQ(l.tally().total, 1);
    l.frames(10);
    EXPECT_EQ(l.tally().total, 1);  // staying calls nothing
    spider.setPosition(eng::Vec3(0, 0, 0));
    l.frames(3);
    // 1 from entering plus 100 from leaving; a second enter call would have made it 102.
    EXPECT_EQ(l.tally().total, 101);
}

TEST(Bindings, FaultsInTheFileNameTheField) {
    struct Case {
        std::string component, pointer;
    };
    const Case cases[] = {
        {R"({"type": "StartBindings", "onStart": [{"target": "Game", "component": "Tally", "op": "Stop"}]})",
         "/objects/1/components/0/onStart/0/op"},
        {R"({"type": "TriggerBindings", "onEnter": [{"target": "Nope", "component": "Tally", "op": "Start"}]})",
         "/objects/1/components/0/onEnter/0/target"},
        {R"({"type": "TriggerBindings", "tag": 3})", "/objects/1/components/0/tag"},
    };
    for (const Case& c : cases) {
        try {
            Level l(R"({"name": "X", "components": [)" + c.component + "]}");
            // Not FAIL(), which would return and skip the remaining cases.
            ADD_FAILURE() << "loaded: " << c.component;
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "bindings.json");
            EXPECT_EQ(e.pointer(), c.pointer) << e.what();
        }
    }
}

}  // namespace
