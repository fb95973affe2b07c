// Oscillate: a sin swing and bob around the rest pose, phase from the animator,
// motion only while an animator flag is set or a state plays, and the step arc;
// the pose written only when read while nothing but drawn parts hang below it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/anim/Oscillate.h"
#include "engine/core/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/SphereCollider.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct World {
    eng::Engine engine;
    eng::Scene* scene;
    eng::Animator* anim;
    eng::Object* wing;
    eng::Oscillate* osc;
    World() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "osc"));
        eng::Object& body = scene->create("Body");
        anim = &body.add<eng::Animator>();
        wing = &scene->create("Wing", &body);
        wing->setLocalPosition({1, 2, 3});
        osc = &wing->add<eng::Oscillate>();
        osc->degrees = 30;
        osc->move = {0, 0.5f, 0};
        osc->frequency = 1;
    }
    // Swing angle (degrees about z) and bob of the wing now.
    float angle() const { return glm::degrees(glm::roll(wing->localRotation())); }
    float bob() const { return wing->localPosition().y - 2.0f; }
    // The largest bob over the next `frames` frames.
    float mostBob(int frames) {
        float most = 0;
        for (int f = 0; f < frames; ++f) {
            engine.runFrames(1, kFrame);
            most = std::max(most, std::abs(bob()));
        }
        return most;
    }
};

TEST(Oscillate, SwingsAndBobsAroundItsRestPose) {
    World w;
    float maxAngle = 0, maxBob = 0;
    for (int f = 0; f < 60; ++f) {
        w.engine.runFrames(1, kFrame);
        const float s = std::sin(6.2831853f * float(w.engine.time().time));
        EXPECT_NEAR(w.angle(), 30 * s, 0.05f);
        EXPECT_NEAR(w.bob(), 0.5f * s, 1e-4f);
        EXPECT_FLOAT_EQ(w.wing->localPosition().x, 1);
        maxAngle = std::max(maxAngle, std::abs(w.angle()));
        maxBob = std::max(maxBob, std::abs(w.bob()));
    }
    EXPECT_GT(maxAngle, 29.5f);
    EXPECT_GT(maxBob, 0.49f);
}

TEST(Oscillate, PhaseComesFromTheAnimatorSoCopiesDoNotMoveInStep) {
    World w;
    w.osc->phaseParam = "offset";
    w.anim->setFloat("offset", 0.25f);
    w.engine.runFrames(30, kFrame);
    float t = float(w.engine.time().time);
    EXPECT_NEAR(w.bob(), 0.5f * std::sin(6.2831853f * (t + 0.25f)), 1e-4f);
    // A value set later, and a parameter named anew while it runs (one never set
    // reads 0), drive it from the next frame.
    struct Step {
        const char* param;
        float set, phase;
    };
    for (const Step& s : {Step{"offset", 0.1f, 0.1f}, Step{"other", 0.4f, 0.4f},
                          Step{"unset", 0.0f, 0.0f}, Step{"offset", 0.3f, 0.3f}}) {
        SCOPED_TRACE(s.param);
        w.osc->phaseParam = s.param;
        if (s.set != 0) w.anim->setFloat(s.param, s.set);
        w.engine.runFrames(1, kFrame);
        t = float(w.engine.time().time);
        EXPECT_NEAR(w.bob(), 0.5f * std::sin(6.2831853f * (t + s.phase)), 1e-4f);
    }
    EXPECT_FLOAT_EQ(w.anim->getFloat("unset"), 0.0f);
}

TEST(Oscillate, MovesOnlyWhileItsFlagIsSetAndSettlesBack) {
    World w;
    w.osc->whileBool = "walk";
    w.engine.runFrames(30, kFrame);
    EXPECT_FLOAT_EQ(w.bob(), 0.0f);  // flag not set: at rest
    w.anim->setBool("walk", true);
    w.engine.runFrames(30, kFrame);
    EXPECT_GT(w.mostBob(60), 0.45f);
    w.anim->setBool("walk", false);
    w.engine.runFrames(20, kFrame);  // a quarter second to settle
    EXPECT_NEAR(w.bob(), 0.0f, 1e-5f);
    EXPECT_NEAR(w.angle(), 0.0f, 1e-3f);
}

TEST(Oscillate, MovesOnlyWhileItsAnimatorStatePlays) {
    World w;
    w.osc->whileState = "onTrap";
    w.engine.runFrames(30, kFrame);
    EXPECT_FLOAT_EQ(w.bob(), 0.0f);  // another state: at rest
    w.anim->play("onTrap");
    w.engine.runFrames(30, kFrame);
    EXPECT_GT(w.mostBob(60), 0.45f);
    w.anim->play("onCocoon");
    w.engine.runFrames(20, kFrame);
    EXPECT_NEAR(w.bob(), 0.0f, 1e-5f);
    // Both conditions must hold when both are named.
    w.osc->whileBool = "walk";
    w.anim->play("onTrap");
    w.engine.runFrames(30, kFrame);
    EXPECT_NEAR(w.bob(), 0.0f, 1e-5f);
}

TEST(Oscillate, LiftsOnlyWhileSwingingForwardSoAFootStepsInAnArc) {
    World w;
    w.osc->degrees = 0;
    w.osc->move = {0, 0, 0.5f};
    w.osc->lift = {0, 0.2f, 0};
    float lastZ = 3.0f, highest = 0;
    w.engine.runFrames(1, kFrame);
    lastZ = w.wing->localPosition().z;
    for (int f = 0; f < 60; ++f) {
        w.engine.runFrames(1, kFrame);
        const float c = std::cos(6.2831853f * float(w.engine.time().time));
        const float up = w.wing->localPosition().y - 2.0f;
        EXPECT_NEAR(up, 0.2f * std::max(0.0f, c), 1e-4f);
        const float z = w.wing->localPosition().z;
        if (z < lastZ - 1e-4f) {
            EXPECT_NEAR(up, 0.0f, 0.02f);  // pushing back: on the ground
        }
        lastZ = z;
        highest = std::max(highest, up);
    }
    EXPECT_GT(highest, 0.19f);
}

// Two wings swinging alike under one body: one holds only a drawn mesh below
// it, the other a collider, which reads its placement in the physics step.
struct TwoWings {
    eng::Engine engine;
    eng::Scene* scene;
    eng::Object* drawn;
    eng::Object* drawnMesh;
    eng::Object* solid;
    eng::Object* solidPart;
    TwoWings() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "wings"));
        eng::Object& body = scene->create("Body");
        body.setLocalPosition({0, 1, 0});
        drawn = &wing(body, "Drawn");
        drawnMesh = &scene->create("Mesh", drawn);
        drawnMesh->setLocalPosition({0.5f, 0, 0});
        drawnMesh->add<eng::MeshRenderer>();
        solid = &wing(body, "Solid");
        solidPart = &scene->create("Part", solid);
        solidPart->setLocalPosition({0.5f, 0, 0});
        solidPart->add<eng::SphereCollider>().radius = 0.1f;
    }
    eng::Object& wing(eng::Object& body, const char* name) {
        eng::Object& w = scene->create(name, &body);
        w.setLocalPosition({1, 2, 3});
        auto& osc = w.add<eng::Oscillate>();
        osc.axis = {0, 1, 1};
        osc.degrees = 40;
        osc.move = {0.1f, 0.3f, 0};
        osc.lift = {0, 0.2f, 0};
        osc.frequency = 1.5f;
        return w;
    }
};

bool sameBits(eng::Vec3 a, eng::Vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(eng::Quat a, eng::Quat b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Oscillate, OverDrawnPartsThePoseIsWrittenWhenReadAndIsTheOneWrittenEveryFrame) {
    TwoWings w;
    for (int f = 0; f < 40; ++f) {
        const uint64_t before = eng::Object::transformClock();
        w.engine.runFrames(1, kFrame);
        // The wing with a collider below moves in every frame step...
        EXPECT_FALSE(w.solid->posePending());
        EXPECT_FALSE(w.solid->unmovedSince(before));
        // ...the other one keeps its pose until read: through a part below it
        // (what the renderer reads), or its own placement on odd frames.
        ASSERT_TRUE(w.drawn->posePending()) << "frame " << f;
        if (f % 2 == 0) {
            EXPECT_TRUE(sameBits(w.drawnMesh->position(), w.solidPart->position()));
            EXPECT_FALSE(w.drawn->posePending());
            EXPECT_TRUE(sameBits(w.drawn->localRotation(), w.solid->localRotation()));
        } else {
            EXPECT_TRUE(sameBits(w.drawn->localPosition(), w.solid->localPosition()));
            EXPECT_TRUE(sameBits(w.drawn->rotation(), w.solid->rotation()));
            EXPECT_TRUE(sameBits(w.drawnMesh->position(), w.solidPart->position()));
        }
    }
    // And the pose is the swing itself: bob and lift from the sine of the time.
    const float a = 6.2831853f * float(1.5 * w.engine.time().time);
    EXPECT_NEAR(w.drawn->localPosition().x, 1 + 0.1f * std::sin(a), 1e-5f);
    EXPECT_NEAR(w.drawn->localPosition().y,
                2 + 0.3f * std::sin(a) + 0.2f * std::max(0.0f, std::cos(a)), 1e-5f);
}

TEST(Oscillate, ADeferredPoseIsWrittenBeforeOtherWritesHidingAndTreeChanges) {
    TwoWings w;
    w.engine.runFrames(5, kFrame);
    // A write by other code lands on top of this frame's swing, as it would have.
    ASSERT_TRUE(w.drawn->posePending());
    w.drawn->setLocalPosition({7, 7, 7});
    EXPECT_FALSE(w.drawn->posePending());
    EXPECT_TRUE(sameBits(w.drawn->localPosition(), {7, 7, 7}));
    EXPECT_TRUE(sameBits(w.drawn->localRotation(), w.solid->localRotation()));
    w.engine.runFrames(1, kFrame);
    EXPECT_TRUE(sameBits(w.drawn->localPosition(), w.solid->localPosition()));

    // A collider put below the drawn wing makes it write every frame; gone
    // again, the wing defers again.
    eng::Object& part = w.scene->create("Part", w.drawnMesh);
    part.add<eng::SphereCollider>();
    w.engine.runFrames(1, kFrame);
    EXPECT_FALSE(w.drawn->posePending());
    part.destroy();
    w.engine.runFrames(2, kFrame);
    EXPECT_TRUE(w.drawn->posePending());

    // Hidden, the wing keeps the pose of its last frame step.
    const eng::Vec3 last = w.solid->localPosition();
    w.drawn->setActive(false);
    w.solid->setActive(false);
    EXPECT_FALSE(w.drawn->posePending());
    w.engine.runFrames(3, kFrame);
    EXPECT_TRUE(sameBits(w.drawn->localPosition(), last));
    EXPECT_TRUE(sameBits(w.solid->localPosition(), last));
}

}  // namespace
