// Physics components written in a scene file, as designers write them.
#include "PhysicsFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/loader/SceneLoader.h"

namespace {

// Loads JSON scene text through a component registry and checks both outcomes. This level goes
// into an engine, runs for a hundred frames and is then compared with its fields and with
// raycasts. Broken one-object scenes must instead throw an AssetError carrying the file name and
// the JSON pointer of the bad value. The registry has to be filled before any text is loaded.
const char* const kLevel = R"({
  "objects": [
    { "name": "Ground", "components": [
        { "type": "MeshCollider", "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
          "triangles": [0, 2, 1, 0, 3, 2] } ] },
    { "name": "Ball", "position": [0, 3, 0], "components": [
        { "type": "SphereCollider", "radius": 0.25 },
        { "type": "Rigidbody", "mass": 2, "freezeRotationY": true } ] },
    { "name": "Log", "position": [3, 0.5, 0], "layer": 2, "components": [
        { "type": "CapsuleCollider", "direction": "X", "height": 3, "isTrigger": true } ] }
  ]
})";

}  // namespace

TEST(PhysicsSceneFile, LoadsAndSimulates) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    eng::Engine engine;
    eng::Scene& scene =
        engine.setScene(eng::loadSceneText(engine, registry, kLevel, "level.json", "", 1));
    // Enough frames for the ball to drop from y = 3 and settle with its centre one radius, 0.25,
    // above the ground.
    engine.runFrames(100, phystest::kStep);
    EXPECT_NEAR(scene.find("Ball")->position().y, 0.25f, 0.02f);
    auto* rb = scene.find("Ball")->get<eng::Rigidbody>();
    EXPECT_EQ(rb->mass, 2.0f);
    EXPECT_TRUE(rb->freezeRotationY);
    auto* log = scene.find("Log")->get<eng::CapsuleCollider>();
    EXPECT_EQ(log->direction, eng::ShapeAxis::X);
    EXPECT_TRUE(log->isTrigger);
    auto& world = scene.system<eng::PhysicsWorld>();
    // The 4 m limit ends this ray at y = 1, so the ground 5 m below the start cannot be the hit.
    EXPECT_FALSE(world.raycast({3, 5, 0}, {0, -1, 0}, 4.0f));  // layer 2: rays pass
    // With every layer included the longer ray crosses both log and ground; the nearer log is
    // returned, although it is a trigger.
    EXPECT_EQ(world.raycast({3, 5, 0}, {0, -1, 0}, 10.0f, eng::kAllLayers)->collider, log);
}

TEST(PhysicsSceneFile, BadFieldsNameTheirPlace) {
    struct Case {
        const char* component;
        const char* pointer;
    };
    // A wrong type, length or name is reported at the field itself, but a bad array element adds
    // its index: 1.5 is the second entry, hence triangles/1.
    const Case cases[] = {
        {R"({ "type": "CapsuleCollider", "direction": "W" })", "/objects/0/components/0/direction"},
        {R"({ "type": "BoxCollider", "size": [1, 2] })", "/objects/0/components/0/size"},
        {R"({ "type": "Rigidbody", "isKinematic": 1 })", "/objects/0/components/0/isKinematic"},
        {R"({ "type": "MeshCollider", "triangles": [0, 1.5, 2] })",
         "/objects/0/components/0/triangles/1"},
    };
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        eng::Engine engine;
        std::string text = std::string(R"({ "objects": [ { "name": "A", "components": [ )") +
                           c.component + " ] } ] }";
        try {
            engine.setScene(eng::loadSceneText(engine, registry, text, "bad.json", "", 1));
            ADD_FAILURE() << "loaded";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            EXPECT_EQ(e.pointer(), c.pointer);
        }
    }
}
