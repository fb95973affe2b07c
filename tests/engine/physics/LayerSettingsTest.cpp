/*
 * Checks how layer names and ignored collision pairs travel from a project's settings/physics.json
 * into a scene's physics world. The scene tests write a throwaway assets folder, load the same
 * two-ball scene against it, and read the outcome from the world's layer tables and, after some
 * frames, from how far apart the balls are. The parser is also called directly with malformed
 * texts, where the error must carry the file, a JSON pointer and a telling message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/AssetError.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/Physics.h"

namespace {

namespace fs = std::filesystem;

// An assets folder holding `settings` (if any) as settings/physics.json.
std::string assetsWith(const std::string& name, const std::string* settings) {
    // The folder is wiped first, so a settings file left by an earlier run can't turn up in a case
    // that passes null. Two calls with the same name share one folder, so each case needs its own.
    const fs::path dir = fs::path(testing::TempDir()) / ("layers_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "settings");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // loader opens it.
    if (settings) std::ofstream(dir / "settings" / "physics.json") << *settings;
    return dir.string();
}

// Two overlapping balls without gravity, on layers 4 and 5.
const char* kBalls = R"({"objects": [
  {"name": "Boat", "layer": 4, "components": [
    {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "useGravity": false}]},
  {"name": "Buoy", "layer": 5, "position": [0.5, 0, 0], "components": [
    {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "useGravity": false}]}
]})";

struct Loaded {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    explicit Loaded(const std::string& assets) {
        // The scene text names its components by type, so the registry has to be filled before the
        // load.
        eng::registerEngineTypes(registry);
        scene =
            &engine.setScene(eng::loadSceneText(engine, registry, kBalls, "balls.json", assets, 1));
        // Ten frames of 0.02 s give the solver 0.2 s to separate the balls if their layers
        // collide.
        engine.runFrames(10, 0.02f);
    }
    // Distance between centres: 0.5 as loaded, while two radii of 0.5 just touch at 1.0.
    float apart() {
        return glm::distance(scene->find("Boat")->position(), scene->find("Buoy")->position());
    }
};

TEST(LayerSettings, AProjectDeclaresLayersAndPairsThatDoNotCollide) {
    const std::string settings = R"({
      "//": "boats float through buoys",
      "layers": {"4": "Boats", "5": "Buoys"},
      "ignoreCollisions": [["Boats", "Buoys"]]
    })";
    Loaded declared(assetsWith("declared", &settings));
    auto& world = declared.scene->system<eng::PhysicsWorld>();
    EXPECT_EQ(world.layerFromName("Boats"), 4);
    EXPECT_EQ(world.layerName(5), "Buoys");
    EXPECT_EQ(world.layerName(0), "Default");  // the engine's own names stay
    EXPECT_EQ(world.layerName(2), "Ignore Raycast");
    EXPECT_FALSE(world.layersCollide(4, 5));
    EXPECT_TRUE(world.layersCollide(4, 4));
    // Only the listed pair is switched off; each of its layers still meets the others.
    EXPECT_TRUE(world.layersCollide(5, 0));
    EXPECT_FLOAT_EQ(declared.apart(), 0.5f);  // left overlapping

    // Without a settings file: the engine's defaults, where every pair collides.
    Loaded plain(assetsWith("plain", nullptr));
    auto& w = plain.scene->system<eng::PhysicsWorld>();
    // An unknown name gives -1, and a layer without a name gives an empty string.
    EXPECT_EQ(w.layerFromName("Boats"), -1);
    EXPECT_EQ(w.layerName(3), "");
    EXPECT_TRUE(w.layersCollide(4, 5));
    EXPECT_GT(plain.apart(), 0.9f);  // pushed apart
}

TEST(LayerSettings, EveryLoadReadsItsOwnFolderAfresh) {
    // One engine loads a scene from a folder with settings, then one from a folder
    // without: the second scene has the engine's defaults, not the first's layers.
    const std::string settings = R"({
      "layers": {"4": "Boats", "5": "Buoys"},
      "ignoreCollisions": [["Boats", "Buoys"]]
    })";
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    eng::Engine engine;
    eng::Scene& first = engine.setScene(eng::loadSceneText(
        engine, registry, kBalls, "balls.json", assetsWith("again_declared", &settings), 1));
    EXPECT_EQ(first.system<eng::PhysicsWorld>().layerFromName("Boats"), 4);
    // No frame has run yet, so the settings must already hold once the scene is set.
    EXPECT_FALSE(first.system<eng::PhysicsWorld>().layersCollide(4, 5));

    eng::Scene& second = engine.setScene(eng::loadSceneText(engine, registry, kBalls, "balls.json",
                                                            assetsWith("again_plain", nullptr), 1));
    engine.runFrames(10, 0.02f);
    auto& w = second.system<eng::PhysicsWorld>();
    EXPECT_EQ(w.layerFromName("Boats"), -1);
    EXPECT_EQ(w.layerName(4), "");
    EXPECT_TRUE(w.layersCollide(4, 5));
    EXPECT_GT(glm::distance(second.find("Boat")->position(), second.find("Buoy")->position()),
              0.9f);  // pushed apart
}

TEST(LayerSettings, ABadFileNamesTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* pointer;
        const char* says;
    };
    // An empty pointer means the document root. "32" is one past the last layer, and "03" fails
    // although its value is in range. In /ignoreCollisions/0/1 the 0 picks the pair and the 1 its
    // second entry.
    const Case cases[] = {
        {R"([1])", "", "expected a JSON object"},
        {R"({"layer": {}})", "/layer", "unknown key"},
        {R"({"layers": []})", "/layers", "expected an object"},
        {R"({"layers": {"32": "Far"}})", "/layers/32", "0-31"},
        {R"({"layers": {"03": "Padded"}})", "/layers/03", "0-31"},
        {R"({"layers": {"x": "Letters"}})", "/layers/x", "0-31"},
        {R"({"layers": {"4": 4}})", "/layers/4", "non-empty string"},
        {R"({"layers": {"4": ""}})", "/layers/4", "non-empty string"},
        {R"({"layers": {"4": "Default"}})", "/layers/4", "layer 0 is named"},
        {R"({"ignoreCollisions": {}})", "/ignoreCollisions", "expected an array"},
        {R"({"ignoreCollisions": [["Default"]]})", "/ignoreCollisions/0", "a pair"},
        {R"({"ignoreCollisions": [["Default", 3]]})", "/ignoreCollisions/0/1",
         "expected a layer name"},
        {R"({"ignoreCollisions": [["Default", "Boats"]]})", "/ignoreCollisions/0/1",
         "no layer named \"Boats\""},
    };
    for (const Case& c : cases) {
        try {
            eng::parsePhysicsLayers(c.text, "physics.json");
            // Reached only if nothing was thrown; the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "physics.json") << c.text;
            EXPECT_EQ(e.pointer(), c.pointer) << c.text;
            EXPECT_NE(e.message().find(c.says), std::string::npos) << c.text << ": " << e.what();
        }
    }
    // A scene load fails on it too, naming the settings file.
    const std::string broken = R"({"layers": {"4": "Boats",})";
    const std::string dir = assetsWith("broken", &broken);
    try {
        // The constructor does the load, so the throw comes from this declaration.
        Loaded l(dir);
        ADD_FAILURE() << "loaded with a broken settings file";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), eng::physicsSettingsPath(dir));
    }
}

}  // namespace
