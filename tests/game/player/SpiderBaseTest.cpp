// The player's spider: steering and walking, the idle timing, the cocoon stack
// and the leaps of jump pads.
#include <gtest/gtest.h>

#include "engine/core/MissingReference.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Spline.h"
#include "game/core/Layers.h"
#include "game/player/JumpTrigger.h"
#include "tests/game/player/SpiderWorld.h"

namespace playertest {
WS_COMPONENT_IMPL(TestBug)
void TestBug::describe(eng::TypeBuilder<TestBug>& b) {
    b.base<game::Bug>();
}
}  // namespace playertest

namespace {

using eng::Vec3;
using playertest::SpiderWorld;
using playertest::TestBug;

float spanOf(const std::vector<eng::Ref<eng::Object>>& pts) {
    std::vector<Vec3> p;
    for (auto& r : pts) p.push_back(r->position());
    return eng::Spline(p).length();
}

TEST(SpiderBase, ListensFromItsFirstFrameOn) {
    playertest::World w;
    eng::Object& o = w.scene->create("Spider");
    o.add<eng::Rigidbody>();
    o.add<eng::Animator>();
    auto& spider = o.add<game::SpiderBase>();
    game::Gameplay& g = *w.gameplay;
    const size_t moves = g.OnMove.size(), stops = g.OnStopMove.size();
    const size_t done = g.OnCocoonCompleted.size(), progress = g.OnCocoonProgress.size();
    g.OnMoveSuccess(Vec3(1, 0, 0), 1);  // before its first frame: not heard
    EXPECT_EQ(spider.speedNormalize, 0.0f);

    w.frames(1, 0.02f);
    EXPECT_EQ(g.OnMove.size(), moves + 1);
    EXPECT_EQ(g.OnStopMove.size(), stops + 1);
    EXPECT_EQ(g.OnCocoonCompleted.size(), done + 1);
    EXPECT_EQ(g.OnCocoonProgress.size(), progress);
    EXPECT_EQ(spider.anim.get(), o.get<eng::Animator>());
    EXPECT_EQ(spider.rb.get(), o.get<eng::Rigidbody>());
    g.OnMoveSuccess(Vec3(0, 0, 1), 0.5f);
    EXPECT_EQ(spider.speedNormalize, 0.5f);
    EXPECT_EQ(spider.direction, Vec3(0, 0, 1));
}

TEST(SpiderBase, WalkingSetsVelocityAlongTheStick) {
    struct Case {
        Vec3 dir;
        float stick;
        int idSpeed;
        Vec3 velocity;
        // The head point, a step's worth (0.02 s × 10) along the spider's right axis
        // across, 1.5 ahead.
        Vec3 head;
    };
    const Case cases[] = {
        {{1, 0, 0}, 1.0f, 0, {4, 0, 0}, {0, 0, 1.5f}},
        {{0, 0, 1}, 1.0f, 0, {0, 0, 4}, {0.2f, 0, 1.5f}},
        {{0, 0, -1}, 0.5f, 0, {0, 0, -2}, {-0.2f, 0, 1.5f}},
        {{0.6f, 0, 0.8f}, 0.25f, 0, {0.6f, 0, 0.8f}, {0.16f, 0, 1.5f}},
        {{-1, 0, 0}, 0.5f, 2, {-3, 0, 0}, {0, 0, 1.5f}},  // speed + idSpeed
    };
    for (const Case& c : cases) {
        SpiderWorld w;
        w.gameplay->idSpeed = c.idSpeed;
        w.gameplay->OnMoveSuccess(c.dir, c.stick);
        w.frames(1, 0.02f);
        // The velocity as the step sets it (the world's step then adds gravity and
        // the ground's friction).
        w.spider->onPhysicsStep();
        EXPECT_NEAR(glm::distance(w.body->velocity(), c.velocity), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(w.spiderObj->forward(), c.dir), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(w.anim->getFloat("walk"), c.stick);
        EXPECT_NEAR(glm::distance(w.head->localPosition(), c.head), 0.0f, 1e-5f);
        // A second of walking covers speed × stick.
        const Vec3 before = w.spiderObj->position();
        w.seconds(1.0f);
        const Vec3 moved = w.spiderObj->position() - before;
        EXPECT_NEAR(glm::length(Vec3(moved.x, 0, moved.z)), glm::length(c.velocity), 0.05f);
    }
}

TEST(SpiderBase, StoppingKeepsOnlyTheFall) {
    SpiderWorld w;
    w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), 1);
    w.seconds(0.5f);
    w.gameplay->OnStopMoveSuccess();
    w.frames(1, 0.02f);
    // Set to zero before the step; the ground's friction leaves a trace.
    EXPECT_NEAR(w.body->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.body->velocity().z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(w.anim->getFloat("walk"), 0.0f);
    // Still facing the way it walked.
    EXPECT_NEAR(glm::distance(w.spiderObj->forward(), Vec3(1, 0, 0)), 0.0f, 1e-4f);
}

TEST(SpiderBase, ZeroDirectionKeepsTheFacing) {
    // With a pull the walking step runs and has no direction to turn to; without
    // one the spider stands.
    for (float stick : {1.0f, 0.0f}) {
        SCOPED_TRACE(stick);
        SpiderWorld w;
        w.gameplay->OnMoveSuccess(Vec3(-1, 0, 0), 1);
        w.frames(1, 0.02f);
        w.gameplay->OnMoveSuccess(Vec3(0.0f), stick);
        w.frames(1, 0.02f);
        EXPECT_NEAR(glm::distance(w.spiderObj->forward(), Vec3(-1, 0, 0)), 0.0f, 1e-4f);
    }
}

// Walking sets only the horizontal velocity: a spider steered off an edge (or
// dropped with the stick held) falls as fast as one standing.
TEST(SpiderBase, FallsWhileSteered) {
    for (float stick : {1.0f, 0.0f}) {
        SCOPED_TRACE(stick);
        SpiderWorld w;
        w.spiderObj->setPosition(Vec3(0, 6, 0));
        w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), stick);
        w.seconds(0.5f);
        // Half a second of free fall: g t² / 2 = 1.23 units.
        EXPECT_NEAR(w.spiderObj->position().y, 6.0f - 1.23f, 0.1f);
        EXPECT_LT(w.body->velocity().y, -4.0f);
        EXPECT_NEAR(w.spiderObj->position().x, 2.0f * stick, 0.05f);
    }
}

TEST(SpiderBase, IdleOneSecondAfterRelease) {
    SpiderWorld w;
    w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), 1);
    w.seconds(0.2f);
    w.gameplay->OnStopMoveSuccess();
    w.seconds(0.96f);
    EXPECT_EQ(w.anim->triggerCount("idle"), 0);
    w.seconds(0.06f);
    EXPECT_EQ(w.anim->triggerCount("idle"), 1);
    w.seconds(3.0f);
    EXPECT_EQ(w.anim->triggerCount("idle"), 1);  // not repeated
}

TEST(SpiderBase, TouchingAgainWithinASecondSetsNoIdle) {
    SpiderWorld w;
    w.gameplay->OnStopMoveSuccess();
    w.seconds(0.7f);
    w.gameplay->OnMoveSuccess(Vec3(0, 0, 1), 0.3f);
    w.seconds(2.0f);
    EXPECT_EQ(w.anim->triggerCount("idle"), 0);
}

TEST(SpiderBase, IdleAfterALeapOnlyIfLandedByTheMark) {
    struct Case {
        const char* what;
        float flight;  // seconds in the air
        int idles;
    };
    for (const Case c :
         {Case{"lands before the mark", 0.5f, 1}, Case{"still in the air", 2.0f, 0}}) {
        SCOPED_TRACE(c.what);
        SpiderWorld w;
        auto pts = w.leap(Vec3(0, 0.4f, 6));
        w.spider->Jump(pts, eng::Ease::Linear, spanOf(pts) / c.flight);
        w.gameplay->OnStopMoveSuccess();  // released while in the air
        w.seconds(0.96f);
        EXPECT_EQ(w.anim->triggerCount("idle"), 0);
        w.seconds(0.06f);
        EXPECT_EQ(w.anim->triggerCount("idle"), c.idles);
        w.seconds(2.0f);
        EXPECT_FALSE(w.spider->jumping);
        EXPECT_EQ(w.anim->triggerCount("ground"), 1);
        EXPECT_EQ(w.anim->triggerCount("idle"), c.idles);
    }
}

TEST(SpiderBase, LeapRunsThePathAtItsPaceAndLands) {
    SpiderWorld w;
    auto pts = w.leap(Vec3(3, 0.4f, 4));
    const float span = spanOf(pts);
    w.spider->Jump(pts, eng::Ease::InOutSine, span);  // one second
    EXPECT_TRUE(w.spider->jumping);
    EXPECT_EQ(w.anim->triggerCount("jump"), 1);
    EXPECT_EQ(w.spider->_spe, span);
    EXPECT_EQ(w.spider->ease, eng::Ease::InOutSine);
    ASSERT_EQ(w.spider->path.size(), 4u);
    // Turned toward the last point, horizontally.
    EXPECT_NEAR(glm::distance(w.spiderObj->forward(), Vec3(0.6f, 0, 0.8f)), 0.0f, 1e-4f);
    w.seconds(0.5f);
    EXPECT_TRUE(w.spider->jumping);
    w.seconds(0.56f);
    EXPECT_FALSE(w.spider->jumping);
    EXPECT_EQ(w.anim->triggerCount("ground"), 1);
    // The curve ends at the next-to-last point.
    EXPECT_NEAR(glm::distance(w.spiderObj->position(), pts[2]->position()), 0.0f, 0.05f);
}

TEST(SpiderBase, WhileJumpingTheStickOnlyDrivesWalk) {
    SpiderWorld w;
    auto pts = w.leap(Vec3(0, 0.4f, 8));
    w.spider->Jump(pts, eng::Ease::Linear, spanOf(pts) / 1.5f);
    EXPECT_EQ(w.spider->speedNormalize, 0.0f);
    w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), 0.7f);
    for (int k = 0; k < 40; ++k) {
        w.frames(1, 0.02f);
        ASSERT_TRUE(w.spider->jumping);
        EXPECT_EQ(w.body->velocity().x, 0.0f);
        EXPECT_EQ(w.body->velocity().z, 0.0f);
        EXPECT_FLOAT_EQ(w.anim->getFloat("walk"), 0.7f);
    }
    // After landing it walks where the stick pointed during the leap.
    w.seconds(1.5f);
    EXPECT_FALSE(w.spider->jumping);
    w.spider->onPhysicsStep();
    EXPECT_NEAR(glm::distance(w.body->velocity() * Vec3(1, 0, 1), Vec3(2.8f, 0, 0)), 0.0f, 1e-4f);
}

TEST(SpiderBase, CarryingLimitCountsCocoons) {
    struct Case {
        const char* what;
        float maxAmount;
        int idPower;
        float weight;
        int offered;
        int taken;
    };
    const Case cases[] = {
        {"three of four at 3", 3, 0, 1, 4, 3},      {"2.5 admits a third", 2.5f, 0, 1, 4, 3},
        {"weight does not matter", 3, 0, 25, 5, 3}, {"power adds to the limit", 2, 1, 1, 5, 3},
        {"zero carries nothing", 0, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpiderWorld w;
        w.spider->maxAmount = c.maxAmount;
        w.gameplay->idPower = c.idPower;
        std::vector<TestBug*> bugs;
        for (int k = 0; k < c.offered; ++k) {
            bugs.push_back(&w.cocoon(Vec3(2.0f + float(k), 0.2f, 0), c.weight));
            w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(*bugs.back()));
        }
        EXPECT_EQ(w.spider->indexCocoon, c.taken);
        ASSERT_EQ(int(w.spider->LstCocoons().size()), c.taken);
        for (int k = 0; k < c.offered; ++k) {
            const bool carried = k < c.taken;
            eng::Object& o = bugs[size_t(k)]->object();
            EXPECT_EQ(o.parent() == w.back, carried);
            EXPECT_EQ(o.layer == game::kLayerCocoons, carried);
            EXPECT_EQ(o.get<eng::Rigidbody>()->isKinematic, carried);
            if (carried) {
                EXPECT_EQ(w.spider->LstCocoons()[size_t(k)].get(), bugs[size_t(k)]);
            }
        }
    }
}

TEST(SpiderBase, CocoonsStackOnTheBackAndRefilledSlotGoesOnTop) {
    SpiderWorld w;
    std::vector<TestBug*> bugs;
    for (int k = 0; k < 4; ++k) bugs.push_back(&w.cocoon(Vec3(-2.0f - float(k), 0.2f, 1)));
    for (int k = 0; k < 3; ++k)
        w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(*bugs[size_t(k)]));
    // The stack settles 0.25 apart along the anchor's up axis, upright.
    w.seconds(0.3f);
    for (int k = 0; k < 3; ++k) {
        eng::Object& o = bugs[size_t(k)]->object();
        EXPECT_NEAR(glm::distance(o.localPosition(), Vec3(0, 0.25f * float(k), 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), eng::Quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    }
    // Full: the fourth stays where it lies.
    const Vec3 lying = bugs[3]->object().position();
    w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(*bugs[3]));
    EXPECT_EQ(w.spider->indexCocoon, 3);
    EXPECT_EQ(bugs[3]->object().parent(), nullptr);

    // A buyer takes the top one; the next cocoon goes to height 0.5 (k = 2).
    w.spider->ClearList(*bugs[2]);
    EXPECT_EQ(w.spider->indexCocoon, 2);
    EXPECT_EQ(bugs[2]->object().parent(), w.back);  // the buyer moves it, not the spider
    w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(*bugs[3]));
    EXPECT_EQ(w.spider->indexCocoon, 3);
    // Re-parenting keeps the world position; the tween then brings it home.
    EXPECT_NEAR(glm::distance(bugs[3]->object().position(), lying), 0.0f, 0.05f);
    w.seconds(0.3f);
    EXPECT_NEAR(glm::distance(bugs[3]->object().localPosition(), Vec3(0, 0.5f, 0)), 0.0f, 1e-5f);
}

TEST(SpiderBase, RefusedCalls) {
    SpiderWorld w;
    TestBug& carried = w.cocoon(Vec3(1, 0.2f, 1));
    TestBug& stranger = w.cocoon(Vec3(2, 0.2f, 1));
    TestBug& unfinished = w.cocoon(Vec3(3, 0.2f, 1), 1, false);
    w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(carried));
    w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(unfinished));
    EXPECT_EQ(w.spider->indexCocoon, 1);
    EXPECT_EQ(unfinished.object().parent(), nullptr);
    EXPECT_FALSE(SpiderWorld::bodyOf(unfinished).isKinematic);

    // Taking off a cocoon that is not carried changes nothing; twice the same only once.
    w.spider->ClearList(stranger);
    EXPECT_EQ(w.spider->indexCocoon, 1);
    w.spider->ClearList(carried);
    w.spider->ClearList(carried);
    EXPECT_EQ(w.spider->indexCocoon, 0);
    EXPECT_TRUE(w.spider->LstCocoons().empty());

    // A body without a prey record is not a cocoon.
    eng::Object& rock = w.scene->create("Rock");
    auto& rockBody = rock.add<eng::Rigidbody>();
    w.gameplay->OnCocoonCompletedSuccess(rockBody);
    EXPECT_EQ(w.spider->indexCocoon, 0);
}

// A missing designer reference ends the step that needs it, and only that step.
TEST(SpiderBase, MissingReferencesEndOnlyTheirStep) {
    {
        SCOPED_TRACE("no head: the walking step ends after the turn");
        SpiderWorld w;
        w.spider->head.reset();
        w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), 1);
        w.frames(1, 0.02f);
        EXPECT_EQ(w.engine.missingReferences(), 1u);
        EXPECT_FLOAT_EQ(w.anim->getFloat("walk"), 1.0f);
        EXPECT_NEAR(glm::distance(w.spiderObj->forward(), Vec3(1, 0, 0)), 0.0f, 1e-4f);
        EXPECT_NEAR(w.body->velocity().x, 0.0f, 1e-3f);  // never set going
        // Stopping needs no head: the next steps run whole.
        w.gameplay->OnStopMoveSuccess();
        w.frames(3, 0.02f);
        EXPECT_EQ(w.engine.missingReferences(), 1u);
    }
    {
        SCOPED_TRACE("no anchor: the cocoon is left as it was");
        SpiderWorld w;
        w.spider->cocoons.reset();
        TestBug& c = w.cocoon(Vec3(1, 0.2f, 1));
        EXPECT_THROW(w.gameplay->OnCocoonCompletedSuccess(SpiderWorld::bodyOf(c)),
                     eng::MissingReference);
        EXPECT_EQ(w.spider->indexCocoon, 0);
        EXPECT_TRUE(w.spider->LstCocoons().empty());
        EXPECT_FALSE(SpiderWorld::bodyOf(c).isKinematic);
        EXPECT_EQ(c.object().layer, 0);
        EXPECT_EQ(c.object().parent(), nullptr);
    }
}

// A leap without an animator ends before anything changes: the spider is not left
// marked in the air, and walks again once it has an animator.
TEST(SpiderBase, JumpWithoutAnimatorLeavesTheSpiderAsItWas) {
    SpiderWorld w;
    w.gameplay->OnMoveSuccess(Vec3(1, 0, 0), 0.5f);
    w.spider->anim.reset();
    auto pts = w.leap(Vec3(0, 0.4f, 6));
    EXPECT_THROW(w.spider->Jump(pts, eng::Ease::OutQuad, 3.0f), eng::MissingReference);
    EXPECT_FALSE(w.spider->jumping);
    EXPECT_TRUE(w.spider->path.empty());
    EXPECT_EQ(w.spider->ease, eng::Ease::Linear);
    EXPECT_EQ(w.spider->speedNormalize, 0.5f);

    w.spider->anim.reset(w.anim);
    w.frames(1, 0.02f);
    w.spider->onPhysicsStep();
    EXPECT_NEAR(glm::distance(w.body->velocity() * Vec3(1, 0, 1), Vec3(2, 0, 0)), 0.0f, 1e-4f);
}

TEST(SpiderBase, ReplacingTheListKeepsTheCount) {
    SpiderWorld w;
    TestBug& a = w.cocoon(Vec3(1, 0.2f, 1));
    TestBug& b = w.cocoon(Vec3(2, 0.2f, 1));
    w.spider->LstCocoons({eng::Ref<game::Bug>(&a), eng::Ref<game::Bug>(&b)});
    EXPECT_EQ(w.spider->indexCocoon, 2);
    w.spider->LstCocoons({});
    EXPECT_EQ(w.spider->indexCocoon, 0);
}

// ---- jump pads ----

struct PadWorld : SpiderWorld {
    eng::Object* padObj = nullptr;
    game::JumpTrigger* pad = nullptr;
    eng::Collider* spiderCollider = nullptr;
    explicit PadWorld(int points = 4) {
        padObj = &scene->create("JumpPad");
        padObj->setPosition(Vec3(0, 0.25f, 3));
        auto& box = padObj->add<eng::BoxCollider>();
        box.size = Vec3(1.5f, 0.5f, 1.5f);
        box.isTrigger = true;
        pad = &padObj->add<game::JumpTrigger>();
        pad->jumpPositions = leap(Vec3(0, 0.4f, 10), points);
        pad->jumpType = eng::Ease::OutQuad;
        pad->jumpSpeed = 6;
        spiderCollider = spiderObj->get<eng::Collider>();
    }
};

TEST(JumpTrigger, WalkingIntoThePadStartsTheLeap) {
    PadWorld w;
    w.gameplay->OnMoveSuccess(Vec3(0, 0, 1), 1);
    for (int k = 0; k < 100 && !w.spider->jumping; ++k) w.frames(1, 0.02f);
    ASSERT_TRUE(w.spider->jumping);
    EXPECT_EQ(w.spider->_spe, 6.0f);
    EXPECT_EQ(w.spider->ease, eng::Ease::OutQuad);
    EXPECT_EQ(w.spider->speedNormalize, 0.0f);
    EXPECT_EQ(w.anim->triggerCount("jump"), 1);
    // Leaving and re-entering mid-leap does not start another one.
    w.seconds(3.0f);
    EXPECT_FALSE(w.spider->jumping);
    EXPECT_EQ(w.anim->triggerCount("jump"), 1);
    EXPECT_GT(w.spiderObj->position().z, 6.0f);
}

TEST(JumpTrigger, AnyWalkingSpeedJumpsButNotMidLeap) {
    for (float stick : {0.0f, 0.05f, 0.5f, 1.0f}) {
        SCOPED_TRACE(stick);
        PadWorld w;
        w.gameplay->OnMoveSuccess(Vec3(0, 0, 1), stick);
        w.pad->onTriggerEnter(*w.spiderCollider);
        EXPECT_TRUE(w.spider->jumping);
        const auto path = w.spider->path;
        // A second pad entered while in the air does nothing.
        eng::Object& other = w.scene->create("OtherPad");
        auto& pad2 = other.add<game::JumpTrigger>();
        pad2.jumpPositions = w.leap(Vec3(-5, 0.4f, -5));
        pad2.jumpSpeed = 2;
        pad2.onTriggerEnter(*w.spiderCollider);
        EXPECT_EQ(w.spider->path, path);
        EXPECT_EQ(w.spider->_spe, 6.0f);
        EXPECT_EQ(w.anim->triggerCount("jump"), 1);
    }
}

TEST(JumpTrigger, PadWithTooFewPointsOrNoSpiderDoesNothing) {
    for (int points : {0, 1, 3}) {
        SCOPED_TRACE(points);
        PadWorld w(points);
        w.pad->onTriggerEnter(*w.spiderCollider);
        EXPECT_FALSE(w.spider->jumping);
        EXPECT_EQ(w.anim->triggerCount("jump"), 0);
        w.frames(5, 0.02f);
        EXPECT_EQ(w.engine.missingReferences(), 0u);
    }
    PadWorld w;
    eng::Object& ball = w.scene->create("Ball");
    auto& c = ball.add<eng::SphereCollider>();
    w.pad->onTriggerEnter(c);
    EXPECT_FALSE(w.spider->jumping);
}

}  // namespace
