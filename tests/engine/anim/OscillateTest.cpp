// Oscillate: a sin swing and bob around the rest pose, phase from the animator,
// motion only while an animator flag is set or a state plays, and the step arc.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/Oscillate.h"
#include "engine/core/Engine.h"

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
    const float t = float(w.engine.time().time);
    EXPECT_NEAR(w.bob(), 0.5f * std::sin(6.2831853f * (t + 0.25f)), 1e-4f);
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

}  // namespace
