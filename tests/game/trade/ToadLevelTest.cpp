// Level 2's toad: its departure opens the corral of coins and puts a jump pad onto
// the mesa where it sat, and that pad lands the spider on the mesa. Standing at the
// nest opens the nest panel; the guide marks the next place.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/player/JumpTrigger.h"
#include "game/player/SpiderBase.h"
#include "game/trade/Toad.h"
#include "game/ui/Guide.h"
#include "game/ui/UIController.h"
#include "tests/support/GameLevel.h"

namespace {

using eng::Vec3;
constexpr float kDt = 1.0f / 60.0f;

struct Level {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::Object* player = nullptr;
    explicit Level(int index) {
        support::registerAllTypes(registry);
        support::loadGameLevel(engine, registry, index);
        scene = engine.scene();
        player = scene->findWithTag("Player");
        seconds(0.2f);
    }
    void seconds(float s) { engine.runFrames(int(s / kDt + 0.5f), kDt); }
};

TEST(ToadLevel, TheToadsDepartureOpensTheCorralAndAWayOntoTheMesa) {
    Level l(2);
    game::Toad* toad = l.scene->find("Toad")->get<game::Toad>();
    ASSERT_NE(toad, nullptr);
    eng::Object* corral = l.scene->find("Corral");
    eng::Object* shortcut = l.scene->find("Shortcut");
    ASSERT_TRUE(corral && shortcut);
    EXPECT_TRUE(corral->activeSelf());
    EXPECT_FALSE(shortcut->activeSelf());

    toad->Jump();
    l.seconds(3.0f);
    EXPECT_FALSE(corral->activeSelf());
    EXPECT_TRUE(shortcut->activeSelf());
    EXPECT_EQ(l.engine.missingReferences(), 0u);

    // The new pad leaps the spider onto the mesa.
    auto* pad = shortcut->get<game::JumpTrigger>();
    auto* spider = l.player->get<game::SpiderBase>();
    const Vec3 fwd = shortcut->forward();
    l.player->setPosition(shortcut->position() - fwd * 2.0f + Vec3(0, 0.05f, 0));
    game::Gameplay::I().OnMoveSuccess(fwd, 0.6f);
    for (int f = 0; f < 120 && !spider->jumping; ++f) l.seconds(kDt);
    ASSERT_TRUE(spider->jumping);
    game::Gameplay::I().OnStopMoveSuccess();
    for (int f = 0; f < 600 && spider->jumping; ++f) l.seconds(kDt);
    l.seconds(1.0f);
    const Vec3 landing = pad->jumpPositions[pad->jumpPositions.size() - 2]->position();
    EXPECT_NEAR(l.player->position().y, landing.y, 0.1f);
    EXPECT_GT(l.player->position().y, 2.0f);  // on the mesa
}

TEST(ToadLevel, StandingAtTheNestOpensTheNestPanelAndLeavingClosesIt) {
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        Level l(index);
        auto* ui = l.scene->find("HUD")->get<game::UIController>();
        eng::Object* zone = l.scene->find("NestZone");
        ASSERT_TRUE(ui && zone);
        l.player->setPosition(zone->position() + Vec3(0, 0.05f, 0));
        l.seconds(0.8f);
        EXPECT_TRUE(ui->nestPanel->activeSelf());
        EXPECT_EQ(ui->nestPanel->localScale().x, 1.0f);
        l.player->setPosition(zone->position() + Vec3(0, 0.05f, -6));
        l.seconds(0.8f);
        EXPECT_FALSE(ui->nestPanel->activeSelf());
    }
}

TEST(ToadLevel, TheGuideMarksTheNextPlaceAndHidesWhenAllIsDone) {
    Level l(2);
    auto* guide = l.scene->find("Guide")->get<game::Guide>();
    ASSERT_NE(guide, nullptr);
    eng::Object* spot = l.scene->find("Traps/Spot1");
    ASSERT_NE(spot, nullptr);
    auto markedAt = [&](eng::Object* place) {
        return glm::distance(l.scene->find("Guide")->position(), place->position() + guide->offset);
    };
    EXPECT_EQ(guide->Step(), 0);  // the first build spot
    EXPECT_NEAR(markedAt(spot), 0.0f, 1e-4f);
    EXPECT_TRUE(guide->marker->activeSelf());

    l.player->setPosition(spot->position() + Vec3(0.3f, 0.05f, 0));
    l.seconds(0.1f);
    EXPECT_EQ(guide->Step(), 1);  // the web with prey: the same place
    l.player->setPosition(Vec3(0, 0.05f, -8));
    l.seconds(0.1f);
    EXPECT_EQ(guide->Step(), 1);  // walking off does not undo a step

    game::Gameplay::I().OnUpgradeSuccess(1);  // a speed buy is no arrival
    l.seconds(kDt);
    EXPECT_EQ(guide->Step(), 1);
    game::Gameplay::I().OnUpgradeSuccess(0);  // the first arrival does everything before it
    l.seconds(kDt);
    EXPECT_EQ(guide->Step(), game::Guide::kSteps);
    EXPECT_FALSE(guide->marker->activeSelf());
}

}  // namespace
