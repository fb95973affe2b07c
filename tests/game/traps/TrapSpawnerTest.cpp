// The build spot: building by standing, the level check, working the web, and
// taking the web down when it breaks.
#include <gtest/gtest.h>

#include "engine/fx/DestroyAfter.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/graphics/MeshRenderer.h"
#include "tests/game/traps/TrapWorld.h"

namespace {

using traptest::TrapWorld;

// Frames of standing on the spot until the web is built; -1 if not within `limit` s.
int standUntilBuilt(TrapWorld& w, float limit) {
    w.standOnSpot();
    for (int k = 1; k <= int(limit * 60); ++k) {
        w.frames(1);
        if (w.spot->TrapMode()) return k;
    }
    return -1;
}

TEST(TrapSpawner, FirstFrameHidesTheWebAndNamesIt) {
    TrapWorld w(3, 4);
    EXPECT_EQ(w.web->idTrap, int32_t(w.spot->id()));
    EXPECT_EQ(w.spot->TrapOf(), w.web);
    EXPECT_FALSE(w.trapParent->activeSelf());
    EXPECT_EQ(w.required->text, "LEVEL REQUIRED 4");
    EXPECT_TRUE(w.logo->activeSelf());
}

TEST(TrapSpawner, BuildsOnceTheTimerPassesColdDown) {
    TrapWorld w(3);
    const int frames = standUntilBuilt(w, 5);
    // Standing starts on the first physics step inside; the timer runs in frames
    // and must pass 3 s strictly.
    EXPECT_NEAR(float(frames) / 60.0f, 3.0f, 0.06f);
    EXPECT_GT(w.spot->Count(), 3.0f);
    EXPECT_GE(w.load->fillAmount, 1.0f);  // may read a little over 1 in that frame
    EXPECT_TRUE(w.load->object().activeSelf());
    EXPECT_FALSE(w.logo->activeSelf());
    EXPECT_TRUE(w.trapParent->activeSelf());
    EXPECT_EQ(w.trapParent->localScale(), eng::Vec3(0.0f));
    // The build effect appears at the spot and goes after 3 s.
    auto fx = w.scene->findAll<eng::ParticleEmitter>();
    ASSERT_EQ(fx.size(), 1u);
    const eng::Ref<eng::Object> copy(&fx[0]->object());
    EXPECT_EQ(copy->position(), w.spotObj->position());
    w.seconds(0.6f);
    EXPECT_NEAR(w.trapParent->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(w.portal->localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(copy);
    w.seconds(2.5f);
    EXPECT_FALSE(copy);
}

TEST(TrapSpawner, ProgressIsKeptWhenTheSpiderLeaves) {
    TrapWorld w(3);
    w.standOnSpot();
    w.seconds(2);
    w.walkAway();
    w.frames(2);
    const float kept = w.spot->Count();
    EXPECT_NEAR(kept, 2.0f, 0.05f);
    EXPECT_FALSE(w.spot->OnStay());
    w.seconds(4);
    EXPECT_FLOAT_EQ(w.spot->Count(), kept);
    const int frames = standUntilBuilt(w, 3);
    EXPECT_NEAR(float(frames) / 60.0f, 3.0f - kept, 0.06f);
}

TEST(TrapSpawner, LevelCheck) {
    struct Case {
        int idLvl, levelRequired;
        bool builds;
    };
    const Case cases[] = {{0, 1, true}, {0, 2, false}, {1, 2, true}, {2, 2, true}, {1, 3, false}};
    for (const Case& c : cases) {
        TrapWorld w(1, c.levelRequired);
        w.gameplay->idLvl = c.idLvl;
        w.standOnSpot();
        w.seconds(2);
        EXPECT_EQ(w.spot->TrapMode(), c.builds) << c.idLvl << " " << c.levelRequired;
        const eng::Color portal = w.portal->get<eng::MeshRenderer>()->color;
        if (c.builds) continue;
        EXPECT_FLOAT_EQ(w.spot->Count(), 0.0f);
        EXPECT_EQ(portal, eng::Color(1, 0, 0, 1));  // colorCant
        EXPECT_NEAR(w.portal->localScale().x, 1.25f, 1e-4f);
        // The label pops up and stays up while the spider stands there.
        EXPECT_TRUE(w.required->object().activeSelf());
        EXPECT_NEAR(w.required->object().localScale().x, 1.0f, 1e-3f);
        // Leaving: the label shrinks away, the portal returns to its default.
        w.walkAway();
        w.seconds(0.6f);
        EXPECT_FALSE(w.required->object().activeSelf());
        EXPECT_NEAR(w.portal->localScale().x, 1.0f, 1e-4f);
        EXPECT_EQ(w.portal->get<eng::MeshRenderer>()->color, eng::Color(1, 1, 1, 1));
    }
}

TEST(TrapSpawner, InsideWithTheLevelTheportalTurnsInsideColour) {
    TrapWorld w(5);
    w.standOnSpot();
    w.seconds(0.6f);
    EXPECT_EQ(w.portal->get<eng::MeshRenderer>()->color, eng::Color(0, 1, 0, 1));
    EXPECT_NEAR(w.portal->localScale().x, 1.25f, 1e-4f);
    EXPECT_FALSE(w.required->object().activeSelf());
}

TEST(TrapSpawner, BreakWhileStandingRebuildsFromZero) {
    TrapWorld w(1);
    w.buildWeb();
    w.seconds(1);
    w.gameplay->OnTrapDestroySuccess(int32_t(w.spot->id()));
    EXPECT_FALSE(w.spot->TrapMode());
    EXPECT_FLOAT_EQ(w.spot->Count(), 0.0f);
    EXPECT_TRUE(w.logo->activeSelf());
    EXPECT_FLOAT_EQ(w.load->fillAmount, 0.0f);
    w.frames(1);
    EXPECT_GT(w.spot->Count(), 0.0f);  // the spider is still there: building again at once
    w.seconds(0.5f);
    EXPECT_FALSE(w.trapParent->activeSelf());  // taken down after its shrink
    const int frames = standUntilBuilt(w, 2);
    EXPECT_NEAR(float(frames) / 60.0f, 1.0f - 0.5f - 1.0f / 60.0f, 0.06f);
}

TEST(TrapSpawner, AQuickRebuildIsNotUndoneByTheBrokenWebsTakeDown) {
    // With a build time shorter than the take-down's shrink, a spider still standing
    // rebuilds the web while the old shrink runs; its end must not take the new web
    // down again (the spider has left by then, so nothing would build it anew).
    TrapWorld w(0.2f);
    w.buildWeb();
    w.seconds(1);
    w.gameplay->OnTrapDestroySuccess(int32_t(w.spot->id()));
    const int frames = standUntilBuilt(w, 1);
    ASSERT_GT(frames, 0);
    EXPECT_LT(float(frames) / 60.0f, 0.5f);  // built again before the shrink ended
    w.walkAway();
    w.seconds(1);
    EXPECT_TRUE(w.spot->TrapMode());
    EXPECT_TRUE(w.trapParent->activeSelf());
    EXPECT_NEAR(w.trapParent->localScale().x, 1.0f, 1e-4f);
}

TEST(TrapSpawner, BreakWhileAwayNeedsTheFullTimeAgain) {
    TrapWorld w(1);
    w.buildWeb();
    w.walkAway();
    w.frames(2);
    w.gameplay->OnTrapDestroySuccess(int32_t(w.spot->id()));
    w.seconds(1);
    EXPECT_FALSE(w.spot->TrapMode());
    EXPECT_FALSE(w.trapParent->activeSelf());
    EXPECT_NEAR(w.portal->localScale().x, 1.0f, 1e-3f);
    const int frames = standUntilBuilt(w, 2);
    EXPECT_NEAR(float(frames) / 60.0f, 1.0f, 0.06f);
}

TEST(TrapSpawner, AnotherSpotsBreakChangesNothing) {
    TrapWorld w(1);
    w.buildWeb();
    w.gameplay->OnTrapDestroySuccess(int32_t(w.spot->id()) + 1);
    w.seconds(1);
    EXPECT_TRUE(w.spot->TrapMode());
    EXPECT_TRUE(w.trapParent->activeSelf());
}

TEST(TrapSpawner, InTrapModeThePortalIsLeftAloneButLeavingStopsWork) {
    TrapWorld w(1);
    w.buildWeb();
    w.seconds(1);
    w.walkAway();
    w.seconds(1);
    EXPECT_NEAR(w.portal->localScale().x, 0.0f, 1e-4f);
    w.standOnSpot();
    w.seconds(1);
    EXPECT_NEAR(w.portal->localScale().x, 0.0f, 1e-4f);
    EXPECT_EQ(w.portal->get<eng::MeshRenderer>()->color, eng::Color(0, 1, 0, 1));
    w.spiderAnim->setBool("work", true);
    w.walkAway();
    w.frames(2);
    EXPECT_FALSE(w.spiderAnim->getBool("work"));
    EXPECT_FALSE(w.spot->OnStay());
}

TEST(TrapSpawner, ASpotWhoseWebIsGoneDoesNotStopTheGame) {
    TrapWorld w(0.2f);
    w.scene->destroy(*w.webObj->get<game::Trap>());
    w.frames(1);
    w.standOnSpot();
    w.seconds(1);
    EXPECT_TRUE(w.spot->TrapMode());  // built; working it finds no web and ends the step
    EXPECT_GT(w.engine.missingReferences(), 0u);
}

}  // namespace
