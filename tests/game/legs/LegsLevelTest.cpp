// The spider's legs on the real levels: walking at full stick every leg steps,
// the two groups take turns, no tip strays far from its ground point, and the
// body rides at its height over the feet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/legs/Leg.h"
#include "game/legs/LegController.h"
#include "game/player/SpiderBase.h"
#include "tests/support/GameLevel.h"

namespace {

using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;

struct Level {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::Object* player = nullptr;
    game::LegController* controller = nullptr;
    std::vector<game::Leg*> legs;

    explicit Level(int index) {
        support::registerAllTypes(registry);
        support::loadGameLevel(engine, registry, index);
        scene = engine.scene();
        player = scene->findWithTag("Player");
        controller = player->getInChildren<game::LegController>();
        for (auto& l : controller->legs) legs.push_back(l.get());
    }
    eng::Object& body() { return controller->bodyTransform.require(); }
};

struct WalkStats {
    std::vector<int> steps;
    float worstLag = 0;     // farthest a tip got from its ground point
    float worstHeight = 0;  // farthest the body's height over the feet got from its base
    int groupChanges = 0;   // lift-offs whose group differs from the previous lift-off's
    int mixedFrames = 0;    // frames in which legs of both groups lifted off
    float worstDrift = 0;   // farthest the body got from its place on the spider
};

WalkStats walk(Level& l, Vec3 dir, float seconds) {
    WalkStats s;
    s.steps.assign(l.legs.size(), 0);
    std::vector<bool> was(l.legs.size(), false);
    int lastGroup = -1;
    l.engine.runFrames(30, kDt);  // settle
    game::Gameplay::I().OnMoveSuccess(dir, 1.0f);
    const Vec3 rest = l.body().localPosition();
    for (int f = 0; f < int(seconds / kDt + 0.5f); ++f) {
        l.engine.frame(kDt);
        bool lifted[2] = {false, false};
        Vec3 feet(0.0f);
        for (size_t i = 0; i < l.legs.size(); ++i) {
            game::Leg& leg = *l.legs[i];
            feet += leg.TipPos();
            s.worstLag = std::max(s.worstLag, glm::length(leg.TipPos() - leg.RaycastTipPos()));
            if (leg.Animating() && !was[i]) {
                ++s.steps[i];
                lifted[i % 2] = true;
                const int g = int(i % 2);
                if (lastGroup >= 0 && g != lastGroup) ++s.groupChanges;
                lastGroup = g;
            }
            was[i] = leg.Animating();
        }
        if (lifted[0] && lifted[1]) ++s.mixedFrames;
        feet /= float(l.legs.size());
        const float height = l.body().position().y - feet.y;
        s.worstHeight = std::max(s.worstHeight, std::abs(height - l.controller->bodyHeightBase));
        const Vec3 d = l.body().localPosition() - rest;
        if (std::getenv("WS_LEG_TRACE") && f % 6 == 0) {  // for tuning the designer values
            std::printf("f%3d body(%.2f %.2f %.2f) root(%.2f %.2f) lags", f, d.x, d.y, d.z,
                        l.player->position().x, l.player->position().z);
            for (auto* leg : l.legs)
                std::printf(" %.2f%s", leg->TipDistance(), leg->Animating() ? "*" : "");
            std::printf("\n");
        }
        s.worstDrift = std::max(s.worstDrift, glm::length(d));
    }
    return s;
}

TEST(LegsLevel, WalkingEveryLegStepsInTurn) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        Level l(level);
        ASSERT_EQ(l.legs.size(), 8u);
        const WalkStats s = walk(l, {0, 0, 1}, 3.0f);
        if (std::getenv("WS_LEG_TRACE")) {
            std::printf("steps");
            for (int n : s.steps) std::printf(" %d", n);
            std::printf("\nlag %.3f height %.3f changes %d mixed %d drift %.3f\n", s.worstLag,
                        s.worstHeight, s.groupChanges, s.mixedFrames, s.worstDrift);
        }
        for (size_t i = 0; i < s.steps.size(); ++i) EXPECT_GE(s.steps[i], 4) << i;
        EXPECT_LT(s.worstLag, 1.0f);
        EXPECT_GE(s.groupChanges, 8);
        EXPECT_EQ(s.mixedFrames, 0);
        EXPECT_LT(s.worstHeight, 0.15f);
        // The body trails the spider by about the feet's mean lag, and no more.
        EXPECT_LT(s.worstDrift, 0.35f);

        // Let go of the stick: the feet settle within a few steps and then stand still.
        game::Gameplay::I().OnStopMoveSuccess();
        l.engine.runFrames(30, kDt);
        int late = 0;
        for (int f = 0; f < 60; ++f) {
            l.engine.frame(kDt);
            for (auto* leg : l.legs) late += leg->Animating();
        }
        EXPECT_EQ(late, 0);
        EXPECT_EQ(l.scene->missingReferences(), 0u);
    }
}

}  // namespace

namespace {

TEST(LegsLevel, AfterALeapTheFeetStandOnTheHill) {
    Level l(1);
    auto* spider = l.player->get<game::SpiderBase>();
    l.engine.runFrames(30, kDt);
    game::Gameplay::I().OnMoveSuccess(glm::normalize(Vec3(1, 0, 1)), 1.0f);
    bool jumped = false;
    float lowest = 1e9f;  // the body's least height over the spider during the leap
    for (int f = 0; f < 600 && !(jumped && !spider->jumping); ++f) {
        l.engine.frame(kDt);
        if (spider->jumping && !jumped) game::Gameplay::I().OnStopMoveSuccess();
        jumped = jumped || spider->jumping;
        if (spider->jumping)
            lowest = std::min(lowest, l.body().position().y - l.player->position().y);
        if (std::getenv("WS_LEG_TRACE") && f % 6 == 0)
            std::printf("f%3d jump %d root(%.2f %.2f %.2f) body y %.2f tip0 y %.2f\n", f,
                        spider->jumping, l.player->position().x, l.player->position().y,
                        l.player->position().z, l.body().position().y, l.legs[0]->TipPos().y);
    }
    ASSERT_TRUE(jumped);
    l.engine.runFrames(60, kDt);
    EXPECT_NEAR(l.player->position().y, 1.5f, 0.1f);  // on the hill
    // Every foot has come up after the spider: none is left wanting to step, and
    // the body rides at its height over them.
    Vec3 feet(0.0f);
    for (auto* leg : l.legs) {
        EXPECT_NEAR(leg->RaycastTipPos().y, 1.5f, 0.01f);
        EXPECT_LE(leg->TipDistance(), leg->tipMoveDist);
        EXPECT_FALSE(leg->Animating());
        feet += leg->TipPos() / float(l.legs.size());
    }
    EXPECT_NEAR(l.body().position().y - feet.y, l.controller->bodyHeightBase, 0.02f);
    if (std::getenv("WS_LEG_TRACE")) std::printf("lowest %.2f\n", lowest);
    // In the air the body stayed with the spider (0.42 above its feet's place), not
    // with the feet left on the ground below.
    EXPECT_GE(lowest, 0.42f - l.controller->maxBodyOffset - 0.01f);
}

}  // namespace

namespace {

// The walker template on a ramp built in code: the feet find the slope and the
// body tilts with it, at its height over the feet.
TEST(LegsLevel, OnARampTheBodyTiltsWithTheSlope) {
    eng::ComponentRegistry registry;
    support::registerAllTypes(registry);
    eng::Engine engine;
    // A 20-degree ramp rising along +z, its surface through the origin.
    const char* text = R"({"objects": [
        {"name": "Ramp", "rotation": [-20, 0, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 40], "center": [0, -0.5, 0]}]},
        {"name": "S", "template": "SpiderWalker", "position": [0, -1.46, -4]}]})";
    support::loadGameSceneText(engine, registry, text, "ramp.json");
    eng::Object* spider = engine.scene()->find("S");
    auto* c = spider->getInChildren<game::LegController>();
    const float slope = glm::radians(20.0f);
    const Vec3 normal(0, std::cos(slope), -std::sin(slope));
    const Vec3 up(0, std::sin(slope), std::cos(slope));  // along the ramp, uphill
    // Walk up the ramp at 3.5 units a second, carried along its surface.
    for (int f = 0; f < 150; ++f) {
        spider->setPosition(spider->position() + up * (3.5f * kDt));
        engine.frame(kDt);
    }
    eng::Object& body = c->bodyTransform.require();
    EXPECT_LT(glm::degrees(std::acos(std::min(1.0f, glm::dot(body.up(), normal)))), 6.0f);
    Vec3 feet(0.0f);
    for (auto& leg : c->legs) {
        EXPECT_NEAR(glm::dot(leg->RaycastTipNormal(), normal), 1.0f, 1e-3f);
        EXPECT_LT(leg->TipDistance(), 1.0f);
        feet += leg->TipPos() / float(c->legs.size());
    }
    EXPECT_NEAR(glm::dot(body.position() - feet, normal), c->bodyHeightBase, 0.15f);
}

}  // namespace

namespace {

// The start-up scene's big spider stands still on its floor, its feet where the
// model puts them and its body at its height over them.
TEST(LegsLevel, TheStartUpSpiderStandsOnItsFeet) {
    eng::ComponentRegistry registry;
    support::registerAllTypes(registry);
    eng::Engine engine;
    support::loadGameLevel(engine, registry, 0);
    auto* c = engine.scene()->findFirst<game::LegController>();
    ASSERT_NE(c, nullptr);
    int steps = 0;
    for (int f = 0; f < 54; ++f) {  // the scene lasts a second
        engine.frame(kDt);
        for (auto& leg : c->legs) steps += leg->Animating();
    }
    EXPECT_EQ(steps, 0);
    Vec3 feet(0.0f);
    for (auto& leg : c->legs) {
        EXPECT_NEAR(leg->TipPos().y, 0.0f, 0.01f);
        feet += leg->TipPos() / float(c->legs.size());
    }
    EXPECT_NEAR(c->bodyTransform->position().y - feet.y, c->bodyHeightBase, 0.02f);
}

}  // namespace

namespace {

// Carried cocoons stack on the spider's anchor: it must ride on the posed body, over
// the abdomen, however far the body trails or tilts while the spider walks.
TEST(LegsLevel, TheCocoonAnchorRidesOnTheBodyAsItWalks) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        Level l(level);
        eng::Object& anchor = l.player->get<game::SpiderBase>()->cocoons.require();
        eng::Object* abdomen = l.body().child("Abdomen");
        ASSERT_NE(abdomen, nullptr);
        l.engine.runFrames(30, kDt);
        game::Gameplay::I().OnMoveSuccess({0.6f, 0, 0.8f}, 1.0f);
        float worst = 0, trail = 0;
        for (int f = 0; f < 120; ++f) {
            l.engine.frame(kDt);
            const Vec3 d = anchor.position() - abdomen->position();
            worst = std::max(worst, std::hypot(d.x, d.z));
            EXPECT_GT(d.y, 0.2f);  // above the abdomen, not inside it
            const Vec3 lag = l.body().position() - l.player->position();
            trail = std::max(trail, std::hypot(lag.x, lag.z));
        }
        EXPECT_GT(trail, 0.1f);   // the body does trail the spider's root...
        EXPECT_LT(worst, 0.12f);  // ...and the anchor stays over the abdomen all the same
    }
}

}  // namespace
