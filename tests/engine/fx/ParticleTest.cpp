// Particle emitters as plain state (what a headless run sees and the renderer
// draws), and copies destroyed after a delay.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/fx/FxRegistry.h"
#include "engine/fx/ParticleEmitter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// An engine with one empty scene. The scene pointer does not own anything; the engine holds the
// scene.
struct FxWorld {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    FxWorld() { scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "fx")); }
    // The object stays dormant so that a test can set the emitter's fields before awaken() starts
    // it. The fixed seed makes runs repeatable.
    eng::ParticleEmitter& emitter(bool playOnAwake = true) {
        eng::Object& o = scene->createDormant("Fx");
        auto& e = o.add<eng::ParticleEmitter>();
        e.playOnAwake = playOnAwake;
        e.seed = 7;
        return e;
    }
    void awaken(eng::ParticleEmitter& e) { scene->awaken(e.object()); }
    void frames(int n) { engine.runFrames(n, kFrame); }
};

TEST(ParticleEmitter, BurstThenRateUntilTheDurationEnds) {
    struct Case {
        int burst;
        float rate, duration;
        bool looping;
        float after;   // seconds run
        int expected;  // particles sent out in all (lifetimes outlast the run)
    };
    // Lifetimes of 10 s mean that the live count equals the number sent out. The third case gives
    // 5 + 30 * 1 = 35, and the looping one bursts at 0, 0.5 and 1.0 s, so 3 * 4 = 12.
    const Case cases[] = {
        {12, 0, 1, false, 0.5f, 12},   // a burst alone
        {0, 30, 1, false, 0.5f, 15},   // rate alone, half the period
        {5, 30, 1, false, 2.0f, 35},   // emission ends with the period
        {4, 0, 0.5f, true, 1.2f, 12},  // a looping burst starts each period over
    };
    for (const Case& c : cases) {
        FxWorld w;
        auto& e = w.emitter();
        e.burst = c.burst;
        e.rate = c.rate;
        e.duration = c.duration;
        e.looping = c.looping;
        e.lifetimeMin = e.lifetimeMax = 10.0f;
        w.awaken(e);
        // Adding a half rounds to the nearest frame; plain truncation could turn 29.999 into 29.
        w.frames(int(c.after / kFrame + 0.5f));
        // One particle of slack covers a rate that owes a fraction of a particle per frame, such
        // as 30 / 60 = 0.5.
        EXPECT_NEAR(int(e.particleCount()), c.expected, 1) << c.burst << " " << c.rate;
        EXPECT_EQ(e.isPlaying(), c.looping || c.after < c.duration);
    }
}

TEST(ParticleEmitter, ParticlesAgeOutAndStopLetsThemFinish) {
    FxWorld w;
    auto& e = w.emitter();
    e.burst = 10;
    e.rate = 20;
    e.duration = 5;
    e.lifetimeMin = e.lifetimeMax = 0.5f;
    w.awaken(e);
    w.frames(6);
    ASSERT_TRUE(e.isPlaying());
    e.Stop();
    // After 6 frames, or 0.1 s, a rate of 20 has added about two particles to the burst of 10, and
    // none has reached its 0.5 s life.
    const size_t inFlight = e.particleCount();
    EXPECT_GT(inFlight, 10u);
    // Long enough for the rate to owe one more particle (20 * 3 / 60), so emission going on after
    // Stop would show.
    w.frames(3);
    EXPECT_LE(e.particleCount(), inFlight);  // nothing new after Stop
    EXPECT_TRUE(e.isAlive());
    w.frames(30);  // 0.5 s
    EXPECT_EQ(e.particleCount(), 0u);
    EXPECT_FALSE(e.isAlive());

    e.Play();  // plays again, with a new burst
    w.frames(1);
    // At least, not exactly, ten: the rate may add to the burst in the same frame.
    EXPECT_GE(e.particleCount(), 10u);
}

TEST(ParticleEmitter, NotPlayedOnAwakeWaitsForPlay) {
    FxWorld w;
    auto& e = w.emitter(false);
    w.awaken(e);
    w.frames(10);
    EXPECT_EQ(e.particleCount(), 0u);
    e.Play();
    w.frames(1);
    EXPECT_EQ(e.particleCount(), size_t(e.burst));
}

TEST(ParticleEmitter, MotionSizeAndColourOverLife) {
    FxWorld w;
    auto& e = w.emitter();
    e.burst = 50;
    e.speedMin = e.speedMax = 2.0f;
    e.spread = 20.0f;
    e.gravity = 4.0f;
    e.lifetimeMin = e.lifetimeMax = 1.0f;
    e.sizeStart = 0.2f;
    e.sizeEnd = 0.0f;
    e.colorStart = eng::Color(1, 0, 0, 1);
    e.colorEnd = eng::Color(0, 0, 1, 0);
    w.awaken(e);
    w.frames(1);
    ASSERT_EQ(e.particleCount(), 50u);
    // All leave upwards within the cone.
    for (const auto& p : e.particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 0.05f);
        // Half a degree of slack on the 20 degree cone, measured from straight up.
        EXPECT_GT(p.velocity.y, 2.0f * std::cos(glm::radians(20.5f)));
    }
    // With the first frame this makes 30, or 0.5 s of a 1 s life, so size and colour are halfway.
    // The tolerances allow for an age that is one frame off: 1/60 of the colour range is about
    // 0.017.
    w.frames(29);  // half a life
    for (const auto& p : e.particles()) {
        EXPECT_NEAR(e.sizeOf(p), 0.1f, 0.01f);
        EXPECT_NEAR(e.colorOf(p).r, 0.5f, 0.02f);
        EXPECT_NEAR(e.colorOf(p).a, 0.5f, 0.02f);
    }
    w.frames(60);
    // Gravity won: after the rise they come down (v = 2 - 4 t < 0 from 0.5 s on)...
    EXPECT_EQ(e.particleCount(), 0u);  // ...and their lives are over.
}

TEST(ParticleEmitter, CapOnParticlesInFlight) {
    struct Case {
        int burst;
        float rate;
        int maxParticles;
        size_t expected;
    };
    // A rate of 1e30 owes about 1.7e28 particles per frame, far more than an int can hold, so the
    // cap must apply before any such conversion. A negative cap counts as zero.
    const Case cases[] = {
        {500, 0, 64, 64},
        {0, 1e30f, 64, 64},  // an absurd rate owes no more than the cap
        {20000, 0, 2000000000, eng::ParticleEmitter::kMaxParticles},  // nor an absurd cap
        {10, 0, -5, 0},
    };
    for (const Case& c : cases) {
        FxWorld w;
        auto& e = w.emitter();
        e.burst = c.burst;
        e.rate = c.rate;
        e.maxParticles = c.maxParticles;
        e.lifetimeMin = e.lifetimeMax = 5;
        w.awaken(e);
        // The second frame checks that an emitter already at its cap adds nothing.
        w.frames(2);
        EXPECT_EQ(e.particleCount(), c.expected) << c.maxParticles;
    }
}

TEST(ParticleEmitter, WorldSpaceParticlesStayLocalOnesFollow) {
    for (bool world : {true, false}) {
        FxWorld w;
        auto& e = w.emitter();
        e.burst = 5;
        // Without speed of their own, particles can change x just by following the emitter, which
        // moves 10 units after they are born.
        e.speedMin = e.speedMax = 0.0f;
        e.lifetimeMin = e.lifetimeMax = 5;
        e.worldSpace = world;
        w.awaken(e);
        w.frames(1);
        e.object().setPosition(eng::Vec3(10, 0, 0));
        w.frames(1);
        for (const auto& p : e.particles())
            EXPECT_NEAR(e.worldPositionOf(p).x, world ? 0.0f : 10.0f, 1e-4f) << world;
    }
}

TEST(ParticleEmitter, SameSeedSameParticlesAndTheSceneSourceUntouched) {
    auto run = [](uint32_t seed, uint32_t& sceneDraw) {
        FxWorld w;
        auto& e = w.emitter();
        e.seed = seed;
        e.spread = 90;
        e.speedMin = 1;
        e.speedMax = 3;
        w.awaken(e);
        w.frames(5);
        // Drawn after the effect has run, so any number the emitter took from the engine's source
        // would shift this one.
        sceneDraw = w.engine.random().nextU32();
        // Needs at least four live particles, which here come from the emitter's default settings.
        // The velocity is returned by value because the world ends with this call.
        return e.particles()[3].velocity;
    };
    uint32_t a = 0, b = 0, c = 0;
    const eng::Vec3 v1 = run(11, a), v2 = run(11, b), v3 = run(12, c);
    EXPECT_EQ(v1, v2);
    EXPECT_NE(v1, v3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);  // effects draw from their own source
    // Equal draws across runs could also mean that each run used up the same amount. Matching the
    // first draw of a new source rules that out, but ties the test to an engine seed of 1.
    eng::Random fresh(1);
    EXPECT_EQ(a, fresh.nextU32());
}

TEST(ParticleEmitter, RegistryListsTheLiveEmitters) {
    FxWorld w;
    auto& e = w.emitter();
    w.awaken(e);
    w.frames(1);
    // The test never creates the registry itself, so finding it shows that the emitter did.
    auto* reg = w.scene->findSystem<eng::FxRegistry>();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->emitters().size(), 1u);
    EXPECT_EQ(reg->particleCount(), e.particleCount());
    e.object().setActive(false);
    EXPECT_TRUE(reg->emitters().empty());
    // Listed again first, or the final check would pass without destroy having removed anything.
    e.object().setActive(true);
    w.scene->destroy(e.object());
    w.frames(1);
    EXPECT_TRUE(reg->emitters().empty());
}

TEST(DestroyAfter, CopiesGoWhenTheirTimeIsUp) {
    for (float seconds : {2.0f, 3.0f}) {
        FxWorld w;
        w.frames(7);  // the clock is not at zero
        eng::Object& o = w.scene->create("Copy");
        eng::destroyAfter(o, seconds);
        // A Ref can be tested after the object is gone, which a plain pointer could not.
        const eng::Ref<eng::Object> ref(&o);
        const int due = int(seconds * 60.0f + 0.5f);
        // Pins the exact frame: for 2 s the copy is still there after 119 frames and gone after
        // 120, although the clock started from 7/60 s.
        w.frames(due - 1);
        EXPECT_TRUE(ref) << seconds;
        w.frames(1);
        EXPECT_FALSE(ref) << seconds;
    }
}

}  // namespace
