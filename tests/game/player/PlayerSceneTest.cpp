// The player's controls on the real level files: a drag on the screen walks the
// spider, releasing stops it and it idles a second later; every jump pad of both
// levels lands the spider on solid ground.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/player/Follow.h"
#include "game/player/Joystick.h"
#include "game/player/JumpTrigger.h"
#include "game/player/KeyboardSteer.h"
#include "game/player/PlayerController.h"
#include "game/player/SpiderBase.h"
#include "tests/support/GameLevel.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;

struct Level {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    game::SpiderBase* spider = nullptr;
    eng::Object* player = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Animator* anim = nullptr;

    explicit Level(int index) {
        support::registerAllTypes(registry);
        support::loadGameLevel(engine, registry, index);
        scene = engine.scene();
        player = scene->findWithTag("Player");
        if (!player) return;
        spider = player->get<game::SpiderBase>();
        body = player->get<eng::Rigidbody>();
        anim = player->get<eng::Animator>();
    }
    void seconds(float s) { engine.runFrames(int(s / kDt + 0.5f), kDt); }
    eng::Input& input() { return engine.service<eng::Input>(); }
};

TEST(PlayerScene, BothLevelsHoldTheControls) {
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        Level l(index);
        ASSERT_NE(l.player, nullptr);
        ASSERT_NE(l.spider, nullptr);
        ASSERT_NE(l.body, nullptr);
        EXPECT_TRUE(l.body->freezeRotationX && l.body->freezeRotationY && l.body->freezeRotationZ);
        EXPECT_TRUE(l.body->useGravity);
        EXPECT_NE(l.player->get<eng::Collider>(), nullptr);
        ASSERT_NE(l.anim, nullptr);
        ASSERT_NE(l.anim->controllerAsset(), nullptr);
        for (const char* state : {"stand", "walk", "jump", "idle", "work"})
            EXPECT_GE(l.anim->controllerAsset()->stateIndex(state), 0) << state;
        EXPECT_TRUE(l.spider->head);
        EXPECT_TRUE(l.spider->cocoons);
        EXPECT_GT(l.spider->speed, 0.0f);

        auto* stick = l.scene->findFirst<game::Joystick>();
        ASSERT_NE(stick, nullptr);
        EXPECT_NE(stick->object().getInParent<eng::Canvas>(), nullptr);
        EXPECT_NE(l.scene->findFirst<game::KeyboardSteer>(), nullptr);

        const auto pads = l.scene->findAll<game::JumpTrigger>();
        EXPECT_GE(pads.size(), 1u);
        for (auto* p : pads) {
            EXPECT_GE(p->jumpPositions.size(), 4u);
            EXPECT_GT(p->jumpSpeed, 0.0f);
            auto* trigger = p->object().get<eng::Collider>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_TRUE(trigger->isTrigger);
        }

        eng::Object* cam = l.scene->findWithTag("MainCamera");
        ASSERT_NE(cam, nullptr);
        EXPECT_NE(cam->get<eng::Camera>(), nullptr);
        EXPECT_NE(l.scene->findFirst<eng::Light>(), nullptr);
        EXPECT_NE(l.scene->findFirst<game::Follow>(), nullptr);

        eng::Object* debugCam = l.scene->find("DebugCamera");  // hidden: found by path
        ASSERT_NE(debugCam, nullptr);
        EXPECT_EQ(debugCam->tag, "DebugCamera");
        EXPECT_FALSE(debugCam->activeSelf());
        EXPECT_NE(debugCam->get<game::PlayerController>(), nullptr);
        EXPECT_NE(debugCam->get<eng::VirtualCamera>(), nullptr);

        l.seconds(1.0f);
        EXPECT_EQ(l.engine.missingReferences(), 0u);
        // Standing on the ground, not falling through it.
        EXPECT_NEAR(l.player->position().y, 0.0f, 0.05f);
    }
}

// The view is where it belongs from the first frame: the camera rig starts at the
// spider, so an idle start does not glide the camera across the level.
TEST(PlayerScene, CameraStartsOnTheSpider) {
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        Level l(index);
        ASSERT_NE(l.player, nullptr);
        eng::Object* rig = l.scene->find("CameraRig");
        ASSERT_NE(rig, nullptr);
        EXPECT_LE(glm::distance(rig->position(), l.player->position()), game::Follow::kDeadZone);
        l.seconds(kDt);
        eng::Object* cam = l.scene->findWithTag("MainCamera");
        const Vec3 first = cam->position();
        l.seconds(2.0f);
        EXPECT_NEAR(glm::distance(cam->position(), first), 0.0f, 0.05f);
    }
}

TEST(PlayerScene, DragRightWalksAlongXThenReleaseStopsAndIdles) {
    Level l(1);
    ASSERT_NE(l.spider, nullptr);
    l.seconds(0.5f);
    const Vec3 camStart = l.scene->findWithTag("MainCamera")->position();

    // A finger on the lower half of the screen, dragged far to the right.
    l.input().pointerDown(1, Vec2(640, 150));
    l.seconds(0.1f);
    l.input().pointerMove(1, Vec2(660, 150));
    l.seconds(0.1f);
    l.input().pointerMove(1, Vec2(840, 150));
    l.seconds(0.2f);
    EXPECT_FLOAT_EQ(l.spider->speedNormalize, 1.0f);
    EXPECT_NEAR(glm::distance(l.spider->direction, Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(l.player->forward(), Vec3(1, 0, 0)), 0.0f, 1e-4f);

    const Vec3 before = l.player->position();
    l.seconds(1.0f);
    const Vec3 moved = l.player->position() - before;
    // One second at full stick covers `speed` (less a little ground friction per step).
    EXPECT_NEAR(moved.x, l.spider->speed, 0.15f);
    EXPECT_NEAR(moved.z, 0.0f, 0.01f);
    EXPECT_NEAR(l.body->velocity().x, l.spider->speed, 0.15f);
    EXPECT_FLOAT_EQ(l.anim->getFloat("walk"), 1.0f);
    EXPECT_EQ(l.anim->currentState(), "walk");

    l.input().pointerUp(1, Vec2(840, 150));
    l.seconds(0.1f);
    EXPECT_NEAR(l.body->velocity().x, 0.0f, 0.01f);
    EXPECT_EQ(l.spider->speedNormalize, 0.0f);
    const float stopX = l.player->position().x;
    l.seconds(0.8f);
    EXPECT_NEAR(l.player->position().x, stopX, 0.01f);
    EXPECT_EQ(l.anim->triggerCount("idle"), 0);
    l.seconds(0.2f);
    EXPECT_EQ(l.anim->triggerCount("idle"), 1);

    // The camera trailed the spider to the right.
    EXPECT_GT(l.scene->findWithTag("MainCamera")->position().x - camStart.x, 3.0f);
    EXPECT_EQ(l.engine.missingReferences(), 0u);
}

TEST(PlayerScene, EveryPadLandsTheSpiderOnSolidGround) {
    for (int index : {1, 2}) {
        // One fresh level per pad (the game state is one per level, so never two at once).
        size_t padCount = 0;
        {
            Level probe(index);
            padCount = probe.scene->findAll<game::JumpTrigger>().size();
        }
        for (size_t k = 0; k < padCount; ++k) {
            Level l(index);
            ASSERT_NE(l.spider, nullptr);
            game::JumpTrigger* pad = l.scene->findAll<game::JumpTrigger>()[k];
            SCOPED_TRACE("level " + std::to_string(index) + " pad " + pad->object().name);
            l.seconds(0.2f);
            // Walk onto the pad along its arrow.
            const Vec3 fwd = pad->object().forward();
            l.player->setPosition(pad->object().position() - fwd * 2.0f + Vec3(0, 0.05f, 0));
            game::Gameplay::I().OnMoveSuccess(fwd, 0.6f);
            for (int f = 0; f < 120 && !l.spider->jumping; ++f) l.seconds(kDt);
            ASSERT_TRUE(l.spider->jumping);
            game::Gameplay::I().OnStopMoveSuccess();
            for (int f = 0; f < 600 && l.spider->jumping; ++f) l.seconds(kDt);
            ASSERT_FALSE(l.spider->jumping);
            const Vec3 landing = pad->jumpPositions[pad->jumpPositions.size() - 2]->position();
            EXPECT_NEAR(glm::distance(l.player->position(), landing), 0.0f, 0.1f);
            // A second later it still stands there: something solid is under the landing.
            l.seconds(1.0f);
            EXPECT_NEAR(l.player->position().y, landing.y, 0.1f);
            EXPECT_EQ(l.engine.missingReferences(), 0u);
        }
    }
}

}  // namespace
