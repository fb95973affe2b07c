// Inputs the fuzzers found, kept as fixtures (tests/fixtures/fuzz/<reader>/): each
// is refused with the asset error it should give, naming the file the fault is
// in and the place in it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetError.h"
#include "engine/core/AssetFile.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"

namespace {

struct Finding {
    const char* fixture;  // under tests/fixtures/fuzz/scene/
    const char* file;     // the file the error names, relative to assets/
    const char* pointer;
    const char* fault;  // part of the message
};

class FuzzFindings : public ::testing::TestWithParam<Finding> {};

// A template naming an object of the scene it is used in ("Canvas/Joystick") in
// a scene that has no such object: the error names the template's file and field.
const Finding kFindings[] = {
    {"template-names-missing-scene-object.json", "templates/HUD.json",
     "/components/1/joystickPanel", "no top-level object named 'Canvas'"},
};

TEST_P(FuzzFindings, SceneIsRefusedWithTheFileAndField) {
    const Finding& f = GetParam();
    const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
    const std::string path = std::string(WS_SOURCE_DIR) + "/tests/fixtures/fuzz/scene/" + f.fixture;
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    eng::Engine engine;
    engine.service<eng::AssetPaths>().dir = assets;
    try {
        eng::loadSceneText(engine, registry, eng::readAssetText(path), path, assets, 1);
        FAIL() << "loaded";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), assets + "/" + f.file);
        EXPECT_EQ(e.pointer(), f.pointer);
        EXPECT_NE(e.message().find(f.fault), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, FuzzFindings, ::testing::ValuesIn(kFindings));

}  // namespace
