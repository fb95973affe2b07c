/*
 * Checks the model templates in the assets folder, first as data and then as a picture. The plain
 * tests build small scene texts around a template, load them without a window and inspect the
 * resulting object tree. The GL test loads a larger generated scene, runs one frame, draws it and
 * checks the renderer's counts, leaving a PNG in the test temp folder to look at.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GlFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"

namespace {

const std::string kAssets = std::string(WS_SOURCE_DIR) + "/assets";

// A preview of every visual template on the ground, seen by a camera.
std::string previewScene() {
    std::string objects = R"({"name": "Ground", "template": "GroundModel"},
        {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3.2, -4.2], "rotation": [33, 0, 0],
         "components": [{"type": "Camera", "fov": 45}]},
        {"name": "Spider", "template": "SpiderModel", "position": [0, 0, 0.3], "rotation": [0, 200, 0]},
        {"name": "Pad", "template": "JumpPadModel", "position": [-1.9, 0, 1.2]})";
    const char* decor[] = {"GrassTuftModel",  "StoneModel", "FlowerModel",  "FlowerYellowModel",
                           "FlowerBlueModel", "LeafModel",  "MushroomModel"};
    int k = 0;
    for (const char* d : decor) {
        // Lays the seven pieces in a zigzag row: k = 0 gives x = -2.4, z = 2.4; k = 1 gives x =
        // -1.6, z = 2.7; k = 6 ends at x = 2.4, z = 2.4.
        const float x = -2.4f + 0.8f * float(k), z = 2.4f + 0.3f * float(k % 2);
        // The leading comma is right even for the first piece, because the list already holds the
        // fixed objects.
        objects += ",{\"name\": \"D" + std::to_string(k) + "\", \"template\": \"" + d +
                   "\", \"position\": [" + std::to_string(x) + ", 0, " + std::to_string(z) + "]}";
        ++k;
    }
    objects += R"(,{"name": "Grass2", "template": "GrassTuftModel", "position": [1.3, 0, -0.6]})";
    objects += R"(,{"name": "Stone2", "template": "StoneModel", "position": [1.8, 0, 0.9]})";
    return "{\"name\": \"Preview\", \"objects\": [" + objects + "]}";
}

TEST(ModelTemplates, EveryModelTemplateLoads) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    int models = 0;
    for (auto& entry : std::filesystem::directory_iterator(kAssets + "/templates")) {
        const std::string name = entry.path().stem().string();
        // The length test must come first: for a shorter name size() - 5 would wrap round and
        // substr would throw.
        if (name.size() < 5 || name.substr(name.size() - 5) != "Model") continue;
        SCOPED_TRACE(name);
        // A fresh engine for each template, so nothing loaded for one can help the next.
        eng::Engine engine;
        const std::string text = R"({"objects": [{"name": "M", "template": ")" + name + R"("}]})";
        std::unique_ptr<eng::Scene> scene;
        ASSERT_NO_THROW(scene =
                            eng::loadSceneText(engine, registry, text, "preview.json", kAssets, 1));
        eng::Object* m = scene->find("M");
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->getAllInChildren<eng::MeshRenderer>().empty());
        ++models;
    }
    // Without this the test would pass having checked nothing if the name filter matched no file.
    EXPECT_GE(models, 3);
}

TEST(ModelTemplates, SpiderHasEightLegsWithKneesAndTips) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    eng::Engine engine;
    auto scene = eng::loadSceneText(engine, registry,
                                    R"({"objects": [{"name": "S", "template": "SpiderModel"}]})",
                                    "spider.json", kAssets, 1);
    int legs = 0;
    for (const char* side : {"L", "R"})
        for (int i = 1; i <= 4; ++i) {
            // Builds paths such as S/Rig/LegL1/Knee/Tip, so renaming any part of the rig breaks
            // this lookup.
            const std::string path =
                std::string("S/Rig/Leg") + side + std::to_string(i) + "/Knee/Tip";
            eng::Object* tip = scene->find(path);
            ASSERT_NE(tip, nullptr) << path;
            // Feet stand on the ground, outside the body.
            EXPECT_NEAR(tip->position().y, 0.0f, 0.02f) << path;
            // The absolute value lets one check serve both the left and the right legs.
            EXPECT_GT(std::abs(tip->position().x), 0.3f) << path;
            ++legs;
        }
    EXPECT_EQ(legs, 8);
    EXPECT_NE(scene->find("S/Rig/Head/EyeL"), nullptr);
    EXPECT_NE(scene->find("S/Rig/Abdomen"), nullptr);
}

TEST_F(GlTest, ModelPreviewRenders) {
    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    eng::Engine engine;
    // Matches the engine's idea of the screen to the fixture's window before the scene is loaded
    // and run.
    engine.service<eng::Screen>().setSize(kWidth, kHeight);
    engine.setScene(
        eng::loadSceneText(engine, registry, previewScene(), "preview.json", kAssets, 1));
    engine.frame(1.0f / 60);
    const eng::FrameImage img = renderToImage(*engine.scene());
    eng::writePng(img, testing::TempDir() + "models_preview.png");
    // The counts are read after renderToImage because they describe what was drawn there.
    EXPECT_GT(renderer().stats().instances, 100);
    EXPECT_GT(renderer().stats().shadows, 2);
}

}  // namespace
