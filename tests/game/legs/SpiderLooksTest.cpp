// Spiders dressed from SpiderModel recolour the model's own body parts (under its
// Rig) rather than adding parts of their own beside it, and without stepping legs
// their feet go where the model goes; walking, their feet swing in two groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/support/GameLevel.h"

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
        support::registerAllTypes(registry);
        eng::Engine engine;
        support::loadGameTemplate(engine, registry, "S", k.templateName);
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

TEST(SpiderLooks, WalkingSpidersSwingTheirFeetInTwoAlternatingGroups) {
    struct Case {
        const char* templateName;
        const char* model;     // path of the SpiderModel inside the template
        const char* animator;  // the object holding the animator
    };
    for (const Case& k :
         {Case{"SlaveSpider", "S/Model", "S"}, Case{"SpiderQueen", "S/Model/Spider", "S/Model"}}) {
        SCOPED_TRACE(k.templateName);
        eng::ComponentRegistry registry;
        support::registerAllTypes(registry);
        eng::Engine engine;
        support::loadGameTemplate(engine, registry, "S", k.templateName);
        eng::Scene& scene = *engine.scene();
        const std::string targets = std::string(k.model) + "/Targets/";
        const char* order[] = {"L1", "R1", "R2", "L2", "L3", "R3", "R4", "L4"};  // even | odd
        std::vector<eng::Object*> feet;
        for (const char* n : order) feet.push_back(scene.find(targets + n));
        for (auto* f : feet) ASSERT_NE(f, nullptr);
        // Each leg's tip, bent onto its foot target by the leg's IK.
        std::vector<eng::Object*> tips;
        for (const char* n : order)
            tips.push_back(scene.find(std::string(k.model) + "/Rig/Leg" + n + "/Knee/Tip"));
        for (auto* t : tips) ASSERT_NE(t, nullptr);
        eng::Animator* anim = scene.find(k.animator)->get<eng::Animator>();
        ASSERT_NE(anim, nullptr);
        engine.runFrames(2, 1.0f / 60);
        std::vector<eng::Vec3> rest;
        for (auto* f : feet) rest.push_back(f->localPosition());
        std::vector<float> restGap;  // tip to target, standing
        for (size_t i = 0; i < feet.size(); ++i)
            restGap.push_back(glm::distance(tips[i]->position(), feet[i]->position()));

        anim->setFloat("walk", 1.0f);
        engine.runFrames(30, 1.0f / 60);
        ASSERT_EQ(anim->currentState(), "walk");
        float swing = 0, lift = 0;
        for (int frame = 0; frame < 60; ++frame) {
            engine.frame(1.0f / 60);
            const float lead = feet[0]->localPosition().z - rest[0].z;
            for (size_t i = 0; i < feet.size(); ++i) {
                const eng::Vec3 d = feet[i]->localPosition() - rest[i];
                // Each group moves together, the two groups against each other.
                EXPECT_NEAR(d.z, i % 2 == 0 ? lead : -lead, 1e-4f) << order[i];
                EXPECT_GE(d.y, -1e-5f);  // lifted, never pushed into the ground
                lift = std::max(lift, d.y);
                // The tip follows its swinging target every frame.
                EXPECT_LE(glm::distance(tips[i]->position(), feet[i]->position()),
                          restGap[i] + 1e-3f)
                    << order[i] << " frame " << frame;
            }
            swing = std::max(swing, std::abs(lead));
        }
        EXPECT_GT(swing, 0.1f);
        EXPECT_GT(lift, 0.08f);

        anim->setFloat("walk", 0.0f);  // stopping: the feet settle back to where they stand
        engine.runFrames(30, 1.0f / 60);
        for (size_t i = 0; i < feet.size(); ++i)
            EXPECT_NEAR(glm::length(feet[i]->localPosition() - rest[i]), 0.0f, 1e-5f) << order[i];
    }
}

}  // namespace
