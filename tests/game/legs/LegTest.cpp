// A single leg: when it steps, how a step runs sample by sample, the stretch rule,
// the lift direction and where the IK target goes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Gizmos.h"
#include "engine/loader/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/game/legs/LegWorld.h"

namespace {

using eng::Vec3;
using legtest::LegWorld;

// No floor: the probe misses, so the test sets the ground point itself.
TEST(Leg, StepsOnlyBeyondTipMoveDistAndWhenMovable) {
    struct Case {
        const char* name;
        float lag;
        bool movable;
        bool steps;
    };
    const float d = 0.5f;  // exact in binary, so the distance is exactly d
    for (Case k :
         {Case{"exactly tipMoveDist", d, true, false},
          Case{"a hair farther", std::nextafter(d, 1.0f), true, true},
          Case{"far, not movable", 5.0f, false, false}, Case{"far, movable", 5.0f, true, true}}) {
        SCOPED_TRACE(k.name);
        LegWorld w;
        game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0}, [&](game::Leg& l) { l.tipMoveDist = d; });
        leg.RaycastTipPos({k.lag, 0, 0});
        leg.Movable(k.movable);
        w.frames(1);
        EXPECT_FLOAT_EQ(leg.TipDistance(), k.lag);
        EXPECT_EQ(leg.Animating(), k.steps);  // the step starts inside the frame that decides
        w.frames(30);
        EXPECT_EQ(leg.TipPos() != Vec3(0.0f), k.steps);
    }
}

TEST(Leg, BeforeTheFirstHitTheGroundPointIsTheOrigin) {
    LegWorld w;
    game::Leg& leg = w.leg({3, 0, 4}, {3, 0, 4});
    EXPECT_EQ(leg.RaycastTipPos(), Vec3(0.0f));
    EXPECT_EQ(leg.TipUpDir(), Vec3(0.0f));  // never stepped
    leg.Movable(true);
    w.frames(1);
    EXPECT_FLOAT_EQ(leg.TipDistance(), 5.0f);
    EXPECT_TRUE(leg.Animating());  // a permitted leg walks toward the world origin
}

TEST(Leg, ProbeFindsTheFloorAlongTheBodysDown) {
    LegWorld w;
    w.floor(0.25f);
    game::Leg& leg = w.leg({1, 0.25f, 0}, {1, 0, 0});
    w.frames(1);
    EXPECT_NEAR(glm::length(leg.RaycastTipPos() - Vec3(1, 0.25f, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(leg.RaycastTipNormal().y, 1.0f, 1e-4f);
    // A probe too short to reach the floor keeps the last ground point.
    leg.maxRayDist = 0.5f;
    w.body->setPosition({0, 3, 0});  // the ray origin travels with the body
    w.frames(1);
    EXPECT_NEAR(leg.RaycastTipPos().x, 1.0f, 1e-4f);
    // Created, the leg and its ray origin hang from the body, keeping their places.
    EXPECT_EQ(leg.object().parent(), w.body);
    EXPECT_EQ(leg.rayOrigin->parent(), w.body);
}

// The step's progress at each sample, read back from the tip with a linear speed
// curve, no lift and a ground point that stays put.
std::vector<float> sampleTimes(float frameDt, int* framesAnimating) {
    LegWorld w;
    game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0}, [](game::Leg& l) { l.tipPassOver = 0.0f; });
    leg.RaycastTipPos({1, 0, 0});
    leg.Movable(true);
    std::vector<float> seen;
    *framesAnimating = 0;
    for (int f = 0; f < 60; ++f) {
        w.frames(1, frameDt);
        if (leg.Animating()) ++*framesAnimating;
        const float p = leg.TipPos().x;
        if (leg.Animating() && (seen.empty() || p != seen.back())) seen.push_back(p);
    }
    return seen;
}

TEST(Leg, AStepTakesTenSamplesAtNinthsOfItsTime) {
    struct Case {
        float dt;
        int frames;  // frames a step lasts: one per sample below 60 fps, more above
    };
    for (Case k :
         {Case{1.0f / 60, 10}, Case{1.0f / 30, 10}, Case{1.0f / 20, 10}, Case{1.0f / 120, 20}}) {
        SCOPED_TRACE(k.dt);
        int animating = 0;
        const std::vector<float> p = sampleTimes(k.dt, &animating);
        // Samples at 0, 1/9, ... 8/9 and exactly 1.
        ASSERT_EQ(p.size(), 10u);
        for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], float(i) / 9.0f, 1e-6f) << i;
        EXPECT_EQ(p.back(), 1.0f);
        EXPECT_EQ(animating, k.frames);
    }
}

TEST(Leg, ClearingMovableMidStepLetsItLand) {
    LegWorld w;
    game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0});
    leg.RaycastTipPos({1, 0, 0});
    leg.Movable(true);
    w.frames(3);
    ASSERT_TRUE(leg.Animating());
    leg.Movable(false);
    w.frames(12);
    EXPECT_FALSE(leg.Animating());
    EXPECT_NEAR(leg.TipPos().x, 1.2f, 1e-5f);  // past the ground point by tipPassOver
}

TEST(Leg, StretchesTowardAGroundPointThatRunsAwayButNeverShrinks) {
    struct Case {
        const char* name;
        Vec3 groundDuringStep;
        Vec3 landing;
    };
    // Lift-off from the origin toward (1, 0, 0), aiming at (1.2, 0, 0).
    for (const Case& k : {
             Case{"ran farther: lands at its distance, on the lift-off line", {0, 0, 2}, {2, 0, 0}},
             Case{"came nearer: path unchanged", {0.3f, 0, 0.3f}, {1.2f, 0, 0}},
             Case{"moved sideways within reach: path unchanged", {0.8f, 0, -0.8f}, {1.2f, 0, 0}},
         }) {
        SCOPED_TRACE(k.name);
        LegWorld w;
        game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0});
        leg.RaycastTipPos({1, 0, 0});
        leg.Movable(true);
        w.frames(2);
        leg.Movable(false);  // this step only
        leg.RaycastTipPos(k.groundDuringStep);
        w.frames(15);
        ASSERT_FALSE(leg.Animating());
        EXPECT_NEAR(glm::length(leg.TipPos() - k.landing), 0.0f, 1e-5f);
    }
}

TEST(Leg, LiftsAlongTheBodysUpAcrossTheStep) {
    LegWorld w;
    // The body leans forward; the step goes along +x, so the lift is the body's up
    // with its part along the step taken out.
    w.body->setRotation(glm::angleAxis(glm::radians(-30.0f), Vec3(0, 0, 1)));
    game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0}, [](game::Leg& l) {
        l.heightCurve = *eng::Curve::named("arch");
        l.tipMaxHeight = 0.3f;
    });
    leg.RaycastTipPos({1, 0, 0});
    leg.Movable(true);
    float highest = 0;
    for (int f = 0; f < 15; ++f) {
        w.frames(1);
        highest = std::max(highest, leg.TipPos().y);
    }
    EXPECT_NEAR(glm::length(leg.TipUpDir() - Vec3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_GT(highest, 0.25f);
    EXPECT_LE(highest, 0.3f + 1e-5f);
    EXPECT_NEAR(leg.TipPos().y, 0.0f, 1e-5f);  // landed
}

TEST(Leg, PlacesItsTargetOnlyOnTheFirstFrameAndAtSamples) {
    LegWorld w;
    game::Leg& leg = w.leg({1, 0, 0}, {1, 0, 0}, [](game::Leg& l) { l.ikOffset = 0.5f; });
    eng::Object& target = leg.ikTarget.require();
    EXPECT_EQ(target.position(), Vec3(1, 0, 0));  // not yet: the first frame places it
    w.frames(1);
    EXPECT_NEAR(glm::length(target.position() - Vec3(1, 0.5f, 0)), 0.0f, 1e-6f);
    // Its up axis points at the tip.
    EXPECT_NEAR(glm::length(target.up() - Vec3(0, -1, 0)), 0.0f, 1e-5f);
    // Resting: nothing writes the target, whatever moves it.
    target.setPosition({7, 7, 7});
    w.frames(5);
    EXPECT_EQ(target.position(), Vec3(7, 7, 7));
    // Stepping: every sample places it.
    leg.RaycastTipPos({2, 0, 0});
    leg.Movable(true);
    w.frames(1);
    EXPECT_NEAR(glm::length(target.position() - (leg.TipPos() + Vec3(0, 0.5f, 0))), 0.0f, 1e-6f);
}

TEST(Leg, MissingReferencesEndTheStepAtHand) {
    LegWorld w;
    game::Leg& leg = w.leg({0, 0, 0}, {0, 0, 0});
    w.scene->destroy(leg.rayOrigin.require());
    w.frames(3);
    EXPECT_GE(w.scene->missingReferences(), 1u);
}

TEST(Leg, AStepTimeOfZeroOrLessFailsTheLoadNamingTheField) {
    // With no time a step has a single sample at its start: the foot would never move.
    for (const char* time : {"0", "-0.15"}) {
        eng::ComponentRegistry registry;
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        eng::Engine engine;
        const std::string text =
            std::string(R"({"objects": [{"name": "Body"}, {"name": "Leg", "components": [)"
                        R"({"type": "Leg", "bodyTransform": "Body", "tipAnimationTime": )") +
            time + "}]}]}";
        try {
            eng::loadSceneText(engine, registry, text, "legs.json", "", 1);
            ADD_FAILURE() << time << ": loaded";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "legs.json");
            EXPECT_EQ(e.pointer(), "/objects/1/components/0/tipAnimationTime");
            EXPECT_EQ(e.message().rfind("expected a number above 0", 0), 0u) << e.message();
        }
    }
}

TEST(Leg, DrawsItsFootGroundPointAndTargetInTheOverlay) {
    LegWorld w;
    game::Leg& leg = w.leg({1, 0, 0}, {1, 0, 0}, [](game::Leg& l) { l.ikOffset = 0.5f; });
    leg.RaycastTipPos({2, 0, 0});
    w.frames(1);
    eng::Gizmos g;
    leg.onDrawGizmos(g);
    // Every line of a colour, and where their points lie.
    auto near = [&](eng::Color c, Vec3 centre, float radius) {
        int n = 0;
        for (auto& l : g.lines())
            if (l.color == c) {
                ++n;
                EXPECT_NEAR(glm::length(l.a - centre), radius, 1e-4f);
            }
        return n;
    };
    EXPECT_GT(near({1, 0, 1, 1}, {2, 0, 0}, 0.1f), 0);                          // ground point
    EXPECT_GT(near({0, 0, 1, 1}, {1, 0, 0}, 0.1f), 0);                          // foot
    EXPECT_GT(near({1, 0.92156863f, 0.015686275f, 1}, {1, 0.5f, 0}, 0.1f), 0);  // IK target
    int red = 0;
    for (auto& l : g.lines())
        if (l.color == eng::Color(1, 0, 0, 1)) {
            ++red;
            EXPECT_EQ(l.a, Vec3(1, 0, 0));
            EXPECT_EQ(l.b, Vec3(2, 0, 0));
        }
    EXPECT_EQ(red, 1);
}

}  // namespace
