// Buyer stations: the sale sequence, its timing, overlapping sales and the station's
// greeting of a spider that walks in.
#include <map>

#include "engine/core/TypeInfo.h"
#include "tests/game/trade/TradeWorld.h"

namespace tradetest {
void SlaveProbe::describe(eng::TypeBuilder<SlaveProbe>&) {}
WS_COMPONENT_IMPL(SlaveProbe)
}  // namespace tradetest

using game::BugType;
using tradetest::TradeWorld;

namespace {

struct DestroyLog {
    std::vector<std::pair<BugType, double>> sold;  // kind, wall ms
    eng::Engine* engine = nullptr;
    void onSold(game::Bug& b) { sold.emplace_back(b.type, engine->time().wallMs); }
};

}  // namespace

TEST(Seller, ThreeCocoonsReleaseTheirSlavesHalfASecondApartNewestFirst) {
    TradeWorld w;
    DestroyLog log{{}, &w.engine};
    w.gameplay->OnDestroyBug.subscribe<&DestroyLog::onSold>(&log);
    // Bottom to top: ladybug, fly, cricket; the top leaves first.
    w.carry(BugType::ladybug);
    w.carry(BugType::fly);
    w.carry(BugType::cricket);
    w.seconds(0.5f);  // the cocoons settle on the back
    EXPECT_EQ(w.labels(), "0/1 0/1 0/1");

    w.walkIn();
    double entry = -1;
    for (int i = 0; i < 5 && entry < 0; ++i) {
        w.frames(1, 0.02f);
        if (eng::tweens(*w.scene).isTweening(*w.panel)) entry = w.engine.time().wallMs;
    }
    ASSERT_GE(entry, 0) << "the spider never entered";
    std::map<double, int> releases;  // wall ms after entry -> slaves made then
    for (int i = 0; i < 120; ++i) {
        w.frames(1, 0.02f);
        EXPECT_EQ(w.labels(), "0/1 0/1 0/1");
    }
    for (auto* s : w.slaves()) releases[s->madeAtMs - entry] += 1;
    ASSERT_EQ(releases.size(), 3u);
    const double at[] = {700, 1200, 1700};
    const int counts[] = {10, 1, 5};
    int k = 0;
    for (auto& [ms, n] : releases) {
        EXPECT_NEAR(ms, at[k], 45) << "release " << k;
        EXPECT_EQ(n, counts[k]) << "release " << k;
        ++k;
    }
    ASSERT_EQ(log.sold.size(), 3u);
    EXPECT_EQ(log.sold[0].first, BugType::cricket);
    EXPECT_EQ(log.sold[2].first, BugType::ladybug);
    EXPECT_TRUE(w.spider->LstCocoons().empty());
    EXPECT_EQ(w.spider->indexCocoon, 0);
    EXPECT_EQ(w.stationAnim->triggerCount("pull"), 16);
    // Slaves appear at the spawn point.
    EXPECT_NEAR(glm::distance(w.slaves()[0]->object().position(), eng::Vec3(12, 0.5f, 0)), 0.0f,
                1e-4f);
}

TEST(Seller, SpiderWithNothingIsGreetedButStartsNoSale) {
    TradeWorld w;
    w.walkIn();
    w.seconds(1.0f);
    EXPECT_EQ(w.portalColor(), eng::Color(1, 0, 0, 1));  // colorNoCocoons
    EXPECT_NEAR(w.panel->localScale().x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.portal->localScale().x, 1.25f, 1e-5f);
    EXPECT_TRUE(w.slaves().empty());
    // The head has come to the spider, and goes back to rest when it leaves.
    EXPECT_LT(glm::distance(w.seller->head->position(), w.spiderObj->position()), 1e-3f);
    w.walkOut();
    w.seconds(1.0f);
    EXPECT_EQ(w.portalColor(), eng::Color(1, 1, 1, 1));
    EXPECT_NEAR(w.panel->localScale().x, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(w.seller->head->localPosition(), eng::Vec3(0, 0, 1.5f)), 0.0f, 1e-4f);
}

TEST(Seller, LeavingMidSaleDoesNotStopIt) {
    TradeWorld w;
    w.carry(BugType::fly);
    w.carry(BugType::fly);
    w.carry(BugType::fly);
    w.seconds(0.5f);
    w.walkIn();
    w.seconds(0.6f);  // one cocoon gone
    w.walkOut();
    w.seconds(0.2f);
    EXPECT_EQ(w.portalColor().g, 1.0f);  // fading back: not yet the default white
    w.seconds(2.0f);
    EXPECT_EQ(w.slaves().size(), 3u);
    EXPECT_TRUE(w.spider->LstCocoons().empty());
}

TEST(Seller, SecondEntryDuringASaleTakesEachCocoonOnce) {
    TradeWorld w;
    DestroyLog log{{}, &w.engine};
    w.gameplay->OnDestroyBug.subscribe<&DestroyLog::onSold>(&log);
    w.carry(BugType::fly);
    w.carry(BugType::ladybug);
    w.carry(BugType::cricket);
    w.seconds(0.5f);
    w.walkIn();
    w.seconds(0.3f);
    w.walkOut();
    w.seconds(0.1f);
    w.walkIn();  // a second sale over the same back, 0.4 s after the first
    w.seconds(3.0f);
    // Both sequences reach every cocoon, but each is handed over and booked once.
    EXPECT_EQ(log.sold.size(), 3u);
    EXPECT_EQ(w.slaves().size(), 16u);
    EXPECT_TRUE(w.spider->LstCocoons().empty());
    EXPECT_EQ(w.spider->indexCocoon, 0);
}

TEST(Seller, StandingInsideSellsOnlyOnEntry) {
    TradeWorld w;
    w.walkIn();
    w.seconds(0.5f);
    w.carry(BugType::fly);  // caught while inside
    w.seconds(2.0f);
    EXPECT_TRUE(w.slaves().empty());
    EXPECT_EQ(w.spider->LstCocoons().size(), 1u);
}

TEST(Seller, MissingSlaveTemplateEndsTheBookingNotTheGame) {
    TradeWorld w;
    w.seller->spiderSlave = {};
    w.carry(BugType::fly);
    w.seconds(0.5f);
    w.walkIn();
    w.seconds(1.5f);
    EXPECT_GE(w.engine.missingReferences(), 1u);
    EXPECT_TRUE(w.spider->LstCocoons().empty());
}
