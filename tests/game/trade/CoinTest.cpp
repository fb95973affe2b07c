// Coins: armed after half a second, taken once, credited 1 s after the touch, and
// the player pops back to exactly its own size.
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/trade/Coin.h"
#include "tests/game/player/SpiderWorld.h"

namespace {

struct CoinLog {
    std::vector<std::pair<float, double>> credits;  // value, game time
    eng::Engine* engine = nullptr;
    void onCoin(float v) { credits.emplace_back(v, engine->time().time); }
};

struct CoinWorld : playertest::SpiderWorld {
    CoinLog log;
    CoinWorld() {
        log.engine = &engine;
        gameplay->OnModifyCoin.subscribe<&CoinLog::onCoin>(&log);
    }
    game::Coin& coin(eng::Vec3 at, float value) {
        eng::Object& o = scene->create("Coin");
        o.setPosition(at);
        auto& s = o.add<eng::SphereCollider>();
        s.radius = 0.5f;
        s.isTrigger = true;
        auto& c = o.add<game::Coin>();
        c.value = value;
        return c;
    }
    void touch(eng::Vec3 at) { spiderObj->setPosition(at - eng::Vec3(0, 0.3f, 0)); }
    void away() { spiderObj->setPosition(eng::Vec3(-10, 0.4f, 0)); }
};

}  // namespace

TEST(Coin, CreditsOneSecondAfterTheTouchAndThePlayerEndsAtItsOwnSize) {
    CoinWorld w;
    w.gameplay->coins = 2;
    auto& c = w.coin({5, 0.5f, 0}, 3);
    eng::Ref<eng::Object> coinObj(&c.object());
    w.seconds(1.0f);
    w.touch({5, 0.5f, 0});
    double touched = -1;
    for (int i = 0; i < 5 && touched < 0; ++i) {
        w.frames(1, 0.02f);
        if (eng::tweens(*w.scene).isTweening(*coinObj)) touched = w.engine.time().time;
    }
    ASSERT_GE(touched, 0);
    w.seconds(0.78f);  // the rise is over, the drop has begun
    const eng::Vec3 was = w.spiderObj->position();
    // The player walks on; the coin flies where the player was as the rise ended.
    w.spiderObj->setPosition(was + eng::Vec3(0, 0, 3));
    w.seconds(0.18f);
    ASSERT_TRUE(coinObj);
    EXPECT_LT(glm::distance(coinObj->position(), was), 1.0f);
    EXPECT_GT(glm::distance(coinObj->position(), w.spiderObj->position()), 2.5f);
    w.seconds(0.5f);
    ASSERT_EQ(w.log.credits.size(), 1u);
    EXPECT_EQ(w.log.credits[0].first, 3.0f);
    EXPECT_NEAR(w.log.credits[0].second - touched, 1.0, 0.025);
    EXPECT_EQ(w.gameplay->coins, 5.0f);
    EXPECT_FALSE(coinObj);                                  // destroyed when credited
    EXPECT_EQ(w.spiderObj->localScale(), eng::Vec3(1.0f));  // exactly, after the pop
}

TEST(Coin, TouchInTheFirstHalfSecondCollectsNothing) {
    CoinWorld w;
    w.coin({5, 0.5f, 0}, 1);
    w.frames(1, 0.02f);  // the coin's first frame: its trigger goes off
    w.touch({5, 0.5f, 0});
    w.seconds(0.3f);
    w.away();
    w.seconds(2.0f);
    EXPECT_TRUE(w.log.credits.empty());
    w.touch({5, 0.5f, 0});  // armed now
    w.seconds(1.5f);
    EXPECT_EQ(w.log.credits.size(), 1u);
}

TEST(Coin, TakenOnceAndAZeroCoinStillCredits) {
    CoinWorld w;
    w.coin({5, 0.5f, 0}, 0);
    w.seconds(1.0f);
    w.touch({5, 0.5f, 0});
    w.seconds(0.3f);
    w.away();
    w.seconds(0.1f);
    w.touch({5, 4.0f, 0});  // where the coin is now, mid-rise
    w.seconds(2.0f);
    ASSERT_EQ(w.log.credits.size(), 1u);
    EXPECT_EQ(w.log.credits[0].first, 0.0f);
    EXPECT_TRUE(w.scene->findAll<game::Coin>().empty());
}

TEST(Coin, OnlyThePlayerTakesIt) {
    CoinWorld w;
    w.coin({5, 0.5f, 0}, 1);
    w.spiderObj->tag = "Untagged";
    w.seconds(1.0f);
    w.touch({5, 0.5f, 0});
    w.seconds(2.0f);
    EXPECT_TRUE(w.log.credits.empty());
    EXPECT_EQ(w.scene->findAll<game::Coin>().size(), 1u);
}
