// The web: which prey it keeps, how it brings them to the spider and spins them,
// when it breaks, and what it shows.
#include <gtest/gtest.h>

#include "engine/core/TypeInfo.h"
#include "tests/game/traps/TrapWorld.h"

namespace traptest {
void NetBug::describe(eng::TypeBuilder<NetBug>&) {}
WS_COMPONENT_IMPL(NetBug)
}  // namespace traptest

namespace {

using traptest::NetBug;
using traptest::TrapWorld;

TEST(Trap, AcceptsWithinWeightAndCatchesLeft) {
    struct Case {
        const char* name;
        float maxWeigth, maxResistence;
        int trapsLevel;
        std::vector<float> weights;
        std::vector<bool> accepted;
    };
    const Case cases[] = {
        {"exact weight limit is allowed", 5, 9, 0, {2, 3, 0.5f}, {true, true, false}},
        {"one that would pass the limit", 5, 9, 0, {4, 1.5f, 1}, {true, false, true}},
        {"three catches however light",
         100,
         3,
         0,
         {0.01f, 0.01f, 0.01f, 0.01f},
         {true, true, true, false}},
        {"the level adds to both limits", 2, 1, 1, {3, 0, 0}, {true, true, false}},
    };
    for (const Case& c : cases) {
        TrapWorld w(3, 1, c.maxWeigth, c.maxResistence);
        w.gameplay->idTraps = c.trapsLevel;
        for (size_t k = 0; k < c.weights.size(); ++k) {
            NetBug& b = w.prey(c.weights[k]);
            EXPECT_EQ(w.web->AddBug(b.object(), c.weights[k]), c.accepted[k])
                << c.name << " #" << k;
        }
    }
}

TEST(Trap, LimitsAndBuildTimeThatCannotWorkFailTheLoadNamingTheField) {
    struct Case {
        const char* name;
        float coldDown, maxWeigth, maxResistence;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        // Catches count in whole steps and the break test is an equality: a fraction
        // would leave the web used up and never broken.
        {"fractional catches", 3, 5, 2.5f, "/maxResistence",
         "expected a whole number 0 or more, got 2.5"},
        {"negative catches", 3, 5, -1, "/maxResistence",
         "expected a whole number 0 or more, got -1"},
        {"negative weight limit", 3, -1, 3, "/maxWeigth", "expected a number 0 or more, got -1"},
        {"negative build time", -1, 5, 3, "/coldDown", "expected a number 0 or more, got -1"},
    };
    for (const Case& c : cases) {
        try {
            TrapWorld w(c.coldDown, 1, c.maxWeigth, c.maxResistence);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "traps.json") << c.name;
            const std::string pointer = e.pointer();
            EXPECT_EQ(pointer.substr(pointer.rfind('/')), c.field) << c.name;
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    // Whole catches, no weight and no build time are all fine.
    TrapWorld w(0, 1, 0, 0);
    EXPECT_EQ(w.web->AddBug(w.prey(0).object(), 0), false);  // no catches at all
}

TEST(Trap, PreyWalkingIntoTheWebIsOfferedAndKept) {
    TrapWorld w(0.5f, 1, 3, 3);
    w.buildWeb();
    w.walkAway();
    w.frames(2);
    NetBug& light = w.prey(1);
    NetBug& heavy = w.prey(5);
    light.object().setPosition(w.webObj->position() + eng::Vec3(0, 0.3f, 0));
    heavy.object().setPosition(w.webObj->position() + eng::Vec3(0.5f, 0.3f, 0));
    w.frames(3);
    EXPECT_TRUE(light.once);
    EXPECT_EQ(light.offers, 1);
    EXPECT_FALSE(heavy.once);  // too heavy: it roams on and is offered again next time
    EXPECT_EQ(heavy.offers, 1);
    EXPECT_EQ(w.web->QueueCount(), 1u);
    EXPECT_FLOAT_EQ(w.web->CurrentWeigth(), 1.0f);
}

TEST(Trap, SpinsTheOldestPreyInFrontOfTheSpiderAndHandsOverTheCocoon) {
    TrapWorld w(0.5f);
    w.buildWeb();
    w.walkAway();
    w.frames(2);
    NetBug& first = w.caught(2);
    NetBug& second = w.caught(1);
    EXPECT_FLOAT_EQ(w.web->CurrentWeigth(), 3.0f);

    w.standOnSpot();
    w.frames(3);
    // The oldest comes first, moved in front of the spider over 0.25 s.
    EXPECT_EQ(w.web->CurrentBug(), &first.object());
    EXPECT_FALSE(w.web->OnPosition());
    w.seconds(0.3f);
    ASSERT_TRUE(w.web->OnPosition());
    EXPECT_TRUE(first.object().get<eng::Animator>()->getTrigger("onCocoon"));
    w.seconds(0.3f);  // the moves started while it was on its way have landed too
    const eng::Vec3 front = w.spiderObj->position() + w.spiderObj->forward() * 0.5f;
    EXPECT_NEAR(glm::distance(first.object().position(), front), 0.0f, 0.05f);

    // Spinning: 10 / workSpeed seconds of physics steps (one report a step, each
    // strictly below 1, the last step raising the completion instead).
    ASSERT_FALSE(w.progress.empty());
    const double spinStart = w.engine.time().time;
    for (int k = 0; k < 1000 && w.completed.empty(); ++k) {
        w.frames(1);
        if (k == 10) {
            EXPECT_TRUE(w.spiderAnim->getBool("work"));
        }
    }
    ASSERT_EQ(w.completed.size(), 1u);
    EXPECT_EQ(w.completed[0], first.object().id());
    EXPECT_EQ(first.cocoonEnds, 1);
    EXPECT_NEAR(double(w.progress.size() + 1), 10.0 / 0.02, 1.0);
    EXPECT_NEAR(w.engine.time().time - spinStart, 10.0 - 0.6 + 0.25, 0.1);
    for (size_t k = 0; k < w.progress.size(); ++k) {
        EXPECT_EQ(w.progress[k].first, TrapWorld::idOf(first));
        EXPECT_LT(w.progress[k].second, 1.0f);
        if (k > 0) {
            EXPECT_GT(w.progress[k].second, w.progress[k - 1].second);
        }
    }
    EXPECT_EQ(first.progress.size(), w.progress.size());
    // The cocoon went onto the spider's back; the weight came back, the catch did not.
    ASSERT_EQ(w.spider->LstCocoons().size(), 1u);
    EXPECT_EQ(w.spider->LstCocoons()[0].get(), &first);
    EXPECT_EQ(first.object().parent(), w.spiderObj->find("Back"));
    EXPECT_FLOAT_EQ(w.web->CurrentWeigth(), 1.0f);
    EXPECT_FLOAT_EQ(w.web->CurrentResistence(), 2.0f);
    EXPECT_FLOAT_EQ(w.web->CocoonProgress(), 0.0f);

    // The next one is taken up at once.
    w.frames(2);
    EXPECT_EQ(w.web->CurrentBug(), &second.object());
}

TEST(Trap, BreaksOnlyAfterItsLastQueuedPreyIsFinished) {
    TrapWorld w(0.5f, 1, 10, 2);
    w.buildWeb();
    w.caught(1);
    w.caught(1);  // the web is used up now, with two prey to spin
    w.seconds(11);
    EXPECT_EQ(w.completed.size(), 1u);
    EXPECT_TRUE(w.destroyed.empty());
    EXPECT_TRUE(w.spot->TrapMode());
    w.seconds(11);
    ASSERT_EQ(w.completed.size(), 2u);
    ASSERT_EQ(w.destroyed.size(), 1u);
    EXPECT_EQ(w.destroyed[0], int32_t(w.spot->id()));
    EXPECT_FLOAT_EQ(w.web->CurrentResistence(), 0.0f);
}

TEST(Trap, UsedUpWebWithNothingWaitingBreaksOnAnyCompletion) {
    TrapWorld w(0.5f, 1, 10, 1);
    w.buildWeb();
    NetBug& b = w.caught(1);
    w.frames(3);  // taken up as current; the queue is empty now
    ASSERT_EQ(w.web->CurrentBug(), &b.object());
    w.walkAway();
    w.seconds(1);
    // Another web's cocoon is finished somewhere: this one breaks, still holding its prey.
    NetBug& elsewhere = w.prey(1);
    w.gameplay->OnCocoonCompletedSuccess(*elsewhere.object().get<eng::Rigidbody>());
    ASSERT_EQ(w.destroyed.size(), 1u);
    EXPECT_EQ(w.web->CurrentBug(), &b.object());
    w.seconds(1);
    EXPECT_FALSE(w.spot->TrapMode());
    EXPECT_FALSE(w.trapParent->activeSelf());
    // Rebuilt and worked again, the same prey is spun.
    w.buildWeb();
    w.seconds(11);
    ASSERT_FALSE(w.completed.empty());
    EXPECT_EQ(w.completed.back(), b.object().id());
}

TEST(Trap, TrapsLevelAppliesAtOnceToBuiltWebs) {
    TrapWorld w(0.5f, 1, 10, 1);
    w.buildWeb();
    w.walkAway();
    w.caught(1);
    NetBug& more = w.prey(1);
    EXPECT_FALSE(w.web->AddBug(more.object(), 1));
    w.gameplay->idTraps = 1;  // an upgrade: two catches now
    EXPECT_TRUE(w.web->AddBug(more.object(), 1));
    // The breaking point follows: after the first cocoon the web holds on.
    w.standOnSpot();
    w.seconds(11);
    EXPECT_EQ(w.completed.size(), 1u);
    EXPECT_TRUE(w.destroyed.empty());
    w.seconds(11);
    EXPECT_EQ(w.destroyed.size(), 1u);
}

TEST(Trap, LeavingKeepsTheProgressAndAMoveFinishesWithoutTheSpider) {
    TrapWorld w(0.5f);
    w.buildWeb();
    NetBug& b = w.caught(1);
    w.frames(2);  // the move has begun
    w.walkAway();
    w.seconds(0.5f);
    EXPECT_TRUE(w.web->OnPosition());  // the move completed all the same
    EXPECT_FALSE(w.spiderAnim->getBool("work"));
    const size_t reports = w.progress.size();
    w.standOnSpot();
    w.frames(2);
    // Back on the spot, spinning starts at once, without a new move.
    EXPECT_GT(w.progress.size(), reports);
    w.seconds(4);
    w.walkAway();
    w.frames(2);
    const float kept = w.web->CocoonProgress();
    EXPECT_NEAR(kept, 0.4f, 0.02f);
    w.seconds(5);
    EXPECT_FLOAT_EQ(w.web->CocoonProgress(), kept);
    w.standOnSpot();
    w.seconds(5.5f);
    EXPECT_TRUE(w.completed.empty() || w.completed[0] == b.object().id());
    EXPECT_EQ(w.completed.size(), 0u);  // 0.4 + 0.55 < 1
    w.seconds(0.6f);
    EXPECT_EQ(w.completed.size(), 1u);
}

TEST(Trap, WorkWithNothingToSpinOnlyStopsTheWorkFlag) {
    TrapWorld w(0.5f);
    w.buildWeb();
    for (int k = 0; k < 3; ++k) {
        w.spiderAnim->setBool("work", true);
        w.web->Work(*w.spider);
        EXPECT_FALSE(w.spiderAnim->getBool("work"));
    }
    EXPECT_EQ(w.web->CurrentBug(), nullptr);
    EXPECT_FALSE(w.web->OnPosition());
    EXPECT_FLOAT_EQ(w.web->CurrentWeigth(), 0.0f);
    EXPECT_TRUE(w.progress.empty());
}

TEST(Trap, MarkerAndWeightLabelFollowTheWeightHeld) {
    TrapWorld w(0.5f, 1, 5000, 5);
    w.buildWeb();
    w.walkAway();
    w.seconds(1);
    EXPECT_FALSE(w.popup->activeSelf());
    EXPECT_EQ(w.amount->text, "0");
    NetBug& b = w.caught(1234.4f);
    EXPECT_TRUE(w.popup->activeSelf());
    EXPECT_EQ(w.amount->text, "1,234");
    w.seconds(0.6f);
    EXPECT_NEAR(w.popup->localScale().x, 1.0f, 1e-4f);
    // Spun and handed over: the marker shrinks away and hides.
    w.standOnSpot();
    w.seconds(10.6f);
    ASSERT_EQ(w.completed.size(), 1u);
    EXPECT_EQ(w.completed[0], b.object().id());
    EXPECT_EQ(w.amount->text, "0");
    w.seconds(0.6f);
    EXPECT_FALSE(w.popup->activeSelf());
}

TEST(Trap, WeightArrivingWhileTheMarkerShrinksKeepsItShown) {
    TrapWorld w(0.5f, 1, 10, 9);
    w.buildWeb();
    w.caught(1);
    for (int k = 0; k < 1000 && w.completed.empty(); ++k) w.frames(1);
    ASSERT_EQ(w.completed.size(), 1u);
    w.walkAway();
    w.seconds(0.2f);
    ASSERT_TRUE(w.popup->activeSelf());  // still shrinking away
    w.caught(1);
    w.seconds(1);
    EXPECT_TRUE(w.popup->activeSelf());
    EXPECT_NEAR(w.popup->localScale().x, 1.0f, 1e-4f);
}

TEST(Trap, SpiderLeavingTheWebStopsItsWork) {
    TrapWorld w(0.5f);
    w.buildWeb();
    w.place(w.webObj->position() + eng::Vec3(0, 0.4f, 0));
    w.frames(3);
    w.spiderAnim->setBool("work", true);
    w.walkAway();
    w.frames(3);
    EXPECT_FALSE(w.spiderAnim->getBool("work"));
}

TEST(Trap, DestroyedWebStopsListeningAndPreyWithoutABodyEndsOnlyTheStep) {
    TrapWorld w(0.5f, 1, 10, 1);
    w.buildWeb();
    NetBug& b = w.caught(1);
    b.object().get<eng::Rigidbody>()->object();  // has one
    w.seconds(2);
    // Its body goes: the completion cannot be handed over, the step ends, the game goes on.
    w.scene->destroy(*b.object().get<eng::Rigidbody>());
    w.seconds(10);
    EXPECT_TRUE(w.completed.empty());
    EXPECT_GT(w.engine.missingReferences(), 0u);
    const size_t subscribers = w.gameplay->OnCocoonCompleted.size();
    w.scene->destroy(*w.webObj);
    w.frames(1);
    EXPECT_EQ(w.gameplay->OnCocoonCompleted.size(), subscribers - 1);
}

}  // namespace
