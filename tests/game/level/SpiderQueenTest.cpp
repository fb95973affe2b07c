// The queen's walk, stop and leap, and the slave spiders' walk to the nest.
#include "tests/game/level/EndWorld.h"

using endtest::EndWorld;

namespace {

// A queen copied the way the nest does it: NewDestine and jumpPos before her first frame.
game::SpiderQueen& sendQueen(EndWorld& w, eng::Vec3 from, eng::Vec3 to) {
    eng::Object& q = w.scene->instantiate(w.nest->queen, from, eng::Quat(1, 0, 0, 0));
    auto* queen = q.get<game::SpiderQueen>();
    queen->NewDestine(to);
    queen->jumpPos = w.nest->jump;
    return *queen;
}

}  // namespace

TEST(SpiderQueen, WalksAtHalfHerSpeedThenStopsAttacksAndLeapsWhenTheAttackEnds) {
    EndWorld w;
    auto& q = sendQueen(w, {0, 0, 10}, {0, 0, 0});
    eng::Animator& anim = *q.anim;
    EXPECT_FLOAT_EQ(q.agent->speed, 4.0f);  // twice `speed`
    w.frames(1, 0.02f);
    EXPECT_EQ(q.model->localScale(), eng::Vec3(0.0f));  // grows in from nothing
    bool stopped = false;
    for (int i = 0; i < 60 * 10 && !stopped; ++i) {
        w.frames(1, 0.02f);
        if (q.canMove) {
            ASSERT_FLOAT_EQ(anim.getFloat("walk"), 1.0f) << "frame " << i;
        } else {
            stopped = true;
        }
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(anim.getFloat("walk"), 0.0f);
    EXPECT_EQ(anim.triggerCount("attack"), 1);
    EXPECT_TRUE(q.agent->isStopped());
    EXPECT_LE(q.agent->remainingDistance(), 1.0f);
    EXPECT_EQ(q.model->localScale(), eng::Vec3(1.0f));
    // The attack clip's end calls Jump (bound in the animator asset).
    w.seconds(1.3f);
    EXPECT_EQ(anim.triggerCount("jump"), 1);
    ASSERT_EQ(q.path.size(), 4u);
    // Facing the last jump point: -z from here.
    EXPECT_LT(q.object().forward().z, -0.9f);
    // Four points: one section, from the second point to the third, at 10 units/s after 0.5 s.
    w.seconds(0.45f);
    EXPECT_EQ(anim.triggerCount("ground"), 0);
    w.seconds(1.0f);
    EXPECT_EQ(anim.triggerCount("ground"), 1);
    EXPECT_LT(glm::distance(q.object().position(), eng::Vec3(0, 0, -6)), 1e-3f);
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(SpiderQueen, OneUnitFromHerDestinationSheAttacksAtOnce) {
    EndWorld w;
    auto& q = sendQueen(w, {0, 0, 1}, {0, 0, 0});
    float walk = 0;  // the most she walked
    int frames = 0;
    while (q.canMove && frames < 30) {
        w.frames(1, 0.02f);
        ++frames;
        walk = std::max(walk, q.anim->getFloat("walk"));
    }
    EXPECT_FALSE(q.canMove);
    EXPECT_EQ(walk, 0.0f);  // never a walking frame
    EXPECT_LT(glm::distance(q.object().position(), eng::Vec3(0, 0, 1)), 0.05f);
    EXPECT_EQ(q.anim->triggerCount("attack"), 1);
}

TEST(SpiderSlave, EachArrivalRaisesOneUpgradeOfIdZero) {
    EndWorld w({50});
    for (int k = 0; k < 3; ++k) w.slave({-2.0f + 2.0f * float(k), 0, -8.0f - 3.0f * float(k)});
    w.frames(1, 0.02f);
    EXPECT_EQ(w.log.count("OnUpgrade(0)"), 0);  // infinite until a path exists: no early arrival
    std::vector<double> arrivals;
    for (int i = 0; i < 60 * 15 && arrivals.size() < 3; ++i) {
        const size_t before = size_t(w.log.count("OnUpgrade(0)"));
        w.frames(1, 0.02f);
        if (size_t(w.log.count("OnUpgrade(0)")) > before) arrivals.push_back(w.engine.time().time);
    }
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_LT(arrivals[0], arrivals[2]);  // one by one, as each arrives
    EXPECT_EQ(w.nest->V(), 47);
    EXPECT_TRUE(w.scene->findAll<game::SpiderSlave>().empty());
}

TEST(SpiderSlave, WithoutANestPositionItIdles) {
    EndWorld w({50}, false);
    eng::Object& s = w.slave({0, 0, -5});
    w.seconds(2.0f);
    EXPECT_FALSE(s.destroyed());
    EXPECT_EQ(s.get<eng::Animator>()->currentState(), "idle");
    EXPECT_LT(glm::distance(s.position(), eng::Vec3(0, 0, -5)), 0.1f);
}

TEST(SpiderSlave, UnloadingTheLevelRaisesNothing) {
    auto w = std::make_unique<EndWorld>(std::vector<int32_t>{50});
    // A second game state made after the slaves: teardown reaches the slaves first.
    for (int k = 0; k < 5; ++k) w->slave({float(k), 0, -8});
    w->frames(2, 0.02f);
    endtest::EventLog late;
    late.engine = &w->engine;
    auto& g2 = w->scene->create("LateGameplay").add<game::Gameplay>();
    g2.OnUpgrade.subscribe<&endtest::EventLog::upgrade>(&late);
    w->scene->unload();
    EXPECT_EQ(w->log.count("OnUpgrade(0)"), 0);
    EXPECT_TRUE(late.events.empty());
}
