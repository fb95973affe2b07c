// The nest: counting arrivals down level by level, swapping its models, and the
// end of the level with its shake and the queen.
#include "engine/core/TypeInfo.h"
#include "game/player/SpiderBase.h"
#include "tests/game/level/EndWorld.h"

namespace endtest {
void PlayProbe::describe(eng::TypeBuilder<PlayProbe>& b) {
    b.op("Play", &PlayProbe::Play);
}
WS_COMPONENT_IMPL(PlayProbe)
}  // namespace endtest

using endtest::EndWorld;

TEST(Nest, ThreeThenFiveLevelsAtTheThirdArrivalAndEndsAtTheEighth) {
    EndWorld w({3, 5});
    EXPECT_EQ(w.label(), "3");
    w.arrive(2);
    EXPECT_EQ(w.label(), "1");
    EXPECT_EQ(w.gameplay->idLvl, 0);
    w.arrive();
    EXPECT_EQ(w.gameplay->idLvl, 1);
    EXPECT_EQ(w.label(), "5");
    w.seconds(0.6f);  // the swap: level 0's model out, level 1's in
    EXPECT_FALSE(w.models[0]->activeSelf());
    EXPECT_TRUE(w.models[1]->activeSelf());
    EXPECT_NEAR(w.models[1]->localScale().x, 1.0f, 1e-5f);
    w.arrive(4);
    EXPECT_EQ(w.log.count("OnGameOver"), 0);
    w.arrive();
    EXPECT_EQ(w.gameplay->idLvl, 2);
    EXPECT_EQ(w.log.count("OnGameOver"), 1);
    EXPECT_EQ(w.buff->plays, 8);
}

TEST(Nest, OtherUpgradeIdsOnlyRefreshTheLabel) {
    EndWorld w({3, 5});
    for (int id : {1, 2, 3}) w.gameplay->OnUpgradeSuccess(id);
    EXPECT_EQ(w.label(), "3");
    EXPECT_EQ(w.nest->V(), 3);
    EXPECT_EQ(w.gameplay->idLvl, 0);
    EXPECT_EQ(w.buff->plays, 0);
    EXPECT_FALSE(eng::tweens(*w.scene).isTweening(*w.model));
}

TEST(Nest, AnEntryOfZeroNeverCompletes) {
    EndWorld w({0, 2});
    EXPECT_EQ(w.label(), "0");
    w.arrive(5);
    EXPECT_EQ(w.label(), "-5");
    EXPECT_EQ(w.gameplay->idLvl, 0);
}

TEST(Nest, TwoSwapsInsideAQuarterSecondLeaveOnlyTheNewestModel) {
    EndWorld w({1, 1, 3});
    w.arrive();
    w.seconds(0.1f);
    w.arrive();  // the second level-up while the first swap runs
    EXPECT_EQ(w.gameplay->idLvl, 2);
    w.seconds(0.8f);
    EXPECT_FALSE(w.models[0]->activeSelf());
    EXPECT_FALSE(w.models[1]->activeSelf());
    EXPECT_TRUE(w.models[2]->activeSelf());
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(Nest, SwapEndingAfterTheLastLevelOnlyHidesTheFinishedModel) {
    EndWorld w({1, 1});
    w.arrive();
    w.arrive();  // the last level, while the swap to level 1 still runs
    w.seconds(0.5f);
    EXPECT_FALSE(w.models[0]->activeSelf());
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(Nest, PulsesCutShortDoNotGrowTheModel) {
    EndWorld w({50});
    for (int i = 0; i < 20; ++i) {
        w.arrive();
        w.seconds(0.1f);
    }
    w.seconds(1.0f);
    EXPECT_NEAR(w.model->localScale().x, 1.0f, 1e-5f);
}

TEST(Nest, EndOfLevelOrderAndTimes) {
    EndWorld w({2});
    w.arrive(2);
    EXPECT_EQ(w.log.events, (std::vector<std::string>{"OnUpgrade(0)", "OnUpgrade(0)", "OnGameOver",
                                                      "OnShake(5,3)"}));
    EXPECT_TRUE(w.endCam->activeSelf());
    EXPECT_FALSE(w.display->activeSelf());  // two levels above the label
    const double end = w.engine.time().time;
    // Arrivals during the shake still pulse and play, count below zero, end nothing.
    w.seconds(0.5f);
    w.arrive();
    EXPECT_EQ(w.nest->V(), -1);
    EXPECT_EQ(w.buff->plays, 3);
    EXPECT_EQ(w.log.count("OnGameOver"), 1);
    EXPECT_EQ(w.queen(), nullptr);
    double queenAt = -1;
    for (int i = 0; i < 200 && queenAt < 0; ++i) {
        w.frames(1, 0.02f);
        if (w.queen()) queenAt = w.engine.time().time;
    }
    ASSERT_GE(queenAt, 0);
    EXPECT_NEAR(queenAt - end, 2.5, 0.025);  // 25 shakes of 0.1 s
    w.frames(1, 0.02f);
    EXPECT_EQ(w.scene->findFirst<game::Nest>(), nullptr);  // removed itself
    EXPECT_EQ(w.queen()->jumpPos.size(), 4u);
    EXPECT_TRUE(w.queen()->canMove);
    EXPECT_NE(w.scene->find("Puff"), nullptr);  // the effect, gone 2 s later
    w.seconds(2.1f);
    EXPECT_EQ(w.scene->find("Puff"), nullptr);
}

TEST(Nest, PortalTellsWhetherTheSpiderHasCoins) {
    struct Case {
        float coins;
        eng::Color expect;
    };
    const Case cases[] = {
        {0.0f, eng::Color(1, 0, 0, 1)},   // exactly 0: colorNoCoins
        {0.5f, eng::Color(0, 1, 0, 1)},   // any coin: colorInside
        {-1.0f, eng::Color(1, 0, 0, 1)},  // nothing takes coins away, but it reads as none
    };
    for (const Case& c : cases) {
        EndWorld w({3});
        w.gameplay->coins = c.coins;
        eng::Object& spider = w.scene->create("Spider");
        spider.tag = "Player";
        spider.add<eng::SphereCollider>().radius = 0.4f;
        spider.add<eng::Rigidbody>().isKinematic = true;
        spider.add<game::SpiderBase>();
        spider.setPosition({0, 0.4f, 10});
        w.seconds(0.8f);
        eng::Object& portal = *w.nest->portal;
        EXPECT_EQ(portal.get<eng::MeshRenderer>()->color, c.expect) << c.coins;
        EXPECT_NEAR(portal.localScale().x, 1.25f, 1e-5f);
        spider.setPosition({0, 0.4f, -10});
        w.seconds(0.8f);
        EXPECT_EQ(portal.get<eng::MeshRenderer>()->color, eng::Color(1, 1, 1, 1));
        EXPECT_NEAR(portal.localScale().x, 1.0f, 1e-5f);
    }
}
