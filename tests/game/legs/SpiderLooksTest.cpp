// Spiders dressed from SpiderModel recolour the model's own body parts (under its
// Rig) rather than adding parts of their own beside it, and without stepping legs
// their feet go where the model goes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"

namespace {

TEST(SpiderLooks, DressedSpidersRecolourTheModelsBody) {
    struct Case {
        const char* templateName;
        const char* model;  // path of the SpiderModel inside the template
        eng::Color body;
    };
    for (const Case& k : {Case{"SlaveSpider", "S/Model", {0.85f, 0.52f, 0.22f, 1}},
                          Case{"SpiderQueen", "S/Model/Spider", {0.32f, 0.1f, 0.42f, 1}}}) {
        SCOPED_TRACE(k.templateName);
        eng::ComponentRegistry registry;
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        eng::Engine engine;
        const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
        engine.service<eng::AssetPaths>().dir = assets;
        const std::string text =
            std::string(R"({"objects": [{"name": "S", "template": ")") + k.templateName + "\"}]}";
        engine.setScene(eng::loadSceneText(engine, registry, text, "look.json", assets, 1));
        eng::Object* model = engine.scene()->find(k.model);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->child("Body"), nullptr);  // nothing added beside the Rig
        EXPECT_EQ(model->child("Abdomen"), nullptr);
        eng::Object* body = engine.scene()->find(std::string(k.model) + "/Rig/Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->get<eng::MeshRenderer>()->color, k.body);

        // Without stepping legs the feet keep their place on the model as it moves
        // (the queen starts shrunk to nothing and grows when she comes out: not yet).
        eng::Object* tip = engine.scene()->find(std::string(k.model) + "/Rig/LegL1/Knee/Tip");
        ASSERT_NE(tip, nullptr);
        engine.frame(1.0f / 60);
        if (model->lossyScale().x == 0.0f) continue;
        const eng::Vec3 onModel = model->inverseTransformPoint(tip->position());
        engine.scene()->find("S")->setPosition({3, 0, 2});
        engine.frame(1.0f / 60);
        EXPECT_NEAR(glm::length(model->inverseTransformPoint(tip->position()) - onModel), 0.0f,
                    1e-4f);
    }
}

}  // namespace
