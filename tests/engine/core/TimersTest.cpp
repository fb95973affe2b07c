#include <gtest/gtest.h>

#include <set>

#include "TestComponents.h"
#include "engine/core/TypeInfo.h"

using coretest::Log;
using coretest::Recorder;
using coretest::World;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct Sequencer : eng::Component {
    WS_COMPONENT(Sequencer)
public:
    std::vector<uint64_t> frames;  // frame numbers at which a wait ended
    std::vector<double> wall;      // wall-clock ms at which a wait ended
    int afterPhysics = 0;
    eng::Routine Waits(float seconds, int count) {
        for (int i = 0; i < count; ++i) {
            co_await eng::WaitSeconds(seconds);
            frames.push_back(time().frameCount);
        }
    }
    eng::Routine WallWaits(double ms, int count) {
        for (int i = 0; i < count; ++i) {
            co_await eng::WaitWallMs(ms);
            wall.push_back(time().wallMs);
        }
    }
    eng::Routine Physics() {
        co_await eng::WaitAfterPhysics();
        afterPhysics = int(time().physicsStepCount);
    }
    eng::Routine Frames() {
        frames.push_back(time().frameCount);
        co_await eng::WaitNextFrame();
        frames.push_back(time().frameCount);
    }
    eng::Routine Named() {
        frames.push_back(time().frameCount);
        co_return;
    }
};
void Sequencer::describe(eng::TypeBuilder<Sequencer>& b) {
    b.routine("Named", &Sequencer::Named);
}
WS_COMPONENT_IMPL(Sequencer)
}  // namespace

TEST(Invoke, RunsOnTheFirstFrameItIsDueAndCanBeCancelled) {
    World w;
    Recorder& a = w.recorder("a");
    w.engine.frame(kFrame);
    a.invoke("Tick", 0.05f);  // due at 1/60 + 0.05 s: frame 4
    EXPECT_TRUE(a.isInvoking("Tick"));
    w.engine.runFrames(2, kFrame);
    EXPECT_EQ(a.ticks, 0);
    w.engine.frame(kFrame);
    EXPECT_EQ(a.ticks, 1);
    EXPECT_FALSE(a.isInvoking("Tick"));

    a.invoke("Tick", 0.1f);
    a.invoke("Tick", 0.2f);
    a.cancelInvoke("Tick");  // cancels every pending call of that name
    w.engine.runFrames(30, kFrame);
    EXPECT_EQ(a.ticks, 1);
}

TEST(Invoke, ZeroDelayWaitsForTheNextTimerPassAndDiesWithItsComponent) {
    World w;
    Recorder& a = w.recorder("a");
    a.invoke("Tick", 0.0f);
    EXPECT_EQ(a.ticks, 0);
    w.engine.frame(kFrame);
    EXPECT_EQ(a.ticks, 1);
    Recorder& b = w.recorder("b");
    b.invoke("Tick", 0.1f);
    b.object().destroy();
    w.engine.runFrames(20, kFrame);  // nothing left to call; no crash
    EXPECT_THROW(a.invoke("NoSuchOperation", 1.0f), std::invalid_argument);
    // A delayed call has no argument to give: refused at once, not when it fires.
    EXPECT_THROW(a.invoke("SetSpeed", 1.0f), std::invalid_argument);
    w.engine.runFrames(70, kFrame);
    EXPECT_FLOAT_EQ(a.speed, 1.0f);
}

TEST(Routines, WaitEndsOnTheFirstFrameAtWhichItsIntervalHasPassed) {
    struct Case {
        float frameDt;
        float wait;
        std::vector<uint64_t> expect;  // frames at which three waits end
    };
    // Started on frame 1. At 60 fps a 1/60 s wait takes one frame; below 60 fps
    // it still takes one frame each (no catching up, no skipping).
    const Case cases[] = {
        {1.0f / 60.0f, 1.0f / 60.0f, {2, 3, 4}},
        {1.0f / 30.0f, 1.0f / 60.0f, {2, 3, 4}},
        {1.0f / 60.0f, 0.05f, {4, 7, 10}},
        {1.0f / 120.0f, 0.025f, {4, 7, 10}},
    };
    for (const Case& c : cases) {
        World w;
        auto& s = w.scene->create("s").add<Sequencer>();
        w.engine.frame(c.frameDt);
        s.startRoutine(s.Waits(c.wait, 3));
        w.engine.runFrames(20, c.frameDt);
        EXPECT_EQ(s.frames, c.expect) << "frame " << c.frameDt << " wait " << c.wait;
    }
}

TEST(Routines, FirstPartRunsInsideStartAndTheSequenceDiesWithItsOwner) {
    World w;
    auto& s = w.scene->create("s").add<Sequencer>();
    s.startRoutine("Named");
    EXPECT_EQ(s.frames, (std::vector<uint64_t>{0}));
    s.frames.clear();
    s.startRoutine(s.Waits(0.1f, 5));
    EXPECT_EQ(w.scene->scheduler().pending(), 1u);
    s.object().destroy();
    w.engine.frame(kFrame);
    EXPECT_EQ(w.scene->scheduler().pending(), 0u);
    w.engine.runFrames(60, kFrame);
}

TEST(Routines, NextFrameAndAfterPhysicsWaits) {
    World w;
    auto& s = w.scene->create("s").add<Sequencer>();
    w.engine.frame(0.02f);  // physics step 1
    s.startRoutine(s.Frames());
    s.startRoutine(s.Physics());
    w.engine.frame(0.01f);  // no physics step in this frame
    EXPECT_EQ(s.frames, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(s.afterPhysics, 0);
    w.engine.frame(0.01f);
    EXPECT_EQ(s.afterPhysics, 2);
}

TEST(Routines, WallClockWaitsFollowTheSimulatedClockEvenWhenPaused) {
    World w;
    auto& s = w.scene->create("s").add<Sequencer>();
    w.engine.time().timeScale = 0.0f;  // the wall clock does not care
    s.startRoutine(s.WallWaits(500.0, 2));
    w.engine.runFrames(29, kFrame);
    EXPECT_TRUE(s.wall.empty());
    w.engine.frame(kFrame);  // 30 frames = 500 ms
    ASSERT_EQ(s.wall.size(), 1u);
    EXPECT_NEAR(s.wall[0], 500.0, 1e-3);  // frame steps are floats
    w.engine.runFrames(30, kFrame);
    ASSERT_EQ(s.wall.size(), 2u);
    EXPECT_NEAR(s.wall[1], 1000.0, 1e-3);
}

TEST(Random, RangesAndDeterminism) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.range(3, 7);
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 7);
        float f = a.range(-2.0f, 2.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
        float v = a.value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_LE(glm::length(a.insideUnitSphere()), 1.0f + 1e-6f);
        differs |= b.nextU32() != c.nextU32();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(5, 1), 5);
    eng::Random d(42), e(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(d.nextU32(), e.nextU32());
    // Every value of a small range shows up.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(d.range(0, 4));
    EXPECT_EQ(seen.size(), 4u);
}

// A point in the unit sphere draws x, then y, then z, whatever the compiler's
// order of evaluating arguments: the g++, clang and browser builds play alike.
TEST(Random, PointsInTheSphereDrawTheirAxesInOrder) {
    eng::Random a(7), b(7);
    for (int i = 0; i < 50; ++i) {
        const eng::Vec3 p = a.insideUnitSphere();
        eng::Vec3 q;
        do {
            q.x = b.range(-1.0f, 1.0f);
            q.y = b.range(-1.0f, 1.0f);
            q.z = b.range(-1.0f, 1.0f);
        } while (glm::dot(q, q) > 1.0f);
        EXPECT_EQ(p, q) << "point " << i;
    }
}

TEST(Routines, WallClockWaitOfADestroyedOwnerEndsSilently) {
    World w;
    auto& s = w.scene->create("s").add<Sequencer>();
    auto& other = w.scene->create("o").add<Sequencer>();
    s.startRoutine(s.WallWaits(500.0, 3));
    other.startRoutine(other.WallWaits(500.0, 3));
    w.engine.runFrames(31, kFrame);
    ASSERT_EQ(s.wall.size(), 1u);
    s.object().destroy();  // mid-wait: the second 500 ms never ends for it
    w.engine.runFrames(120, kFrame);
    EXPECT_EQ(w.scene->scheduler().pending(), 0u);
    EXPECT_EQ(other.wall.size(), 3u);  // the other owner's sequence is untouched
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}
