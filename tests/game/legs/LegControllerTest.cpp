// The leg controller: which group may step, when permission passes over, the lag
// override, and the body's pose over the tips.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/legs/LegWorld.h"

namespace {

using eng::Vec3;
using legtest::LegWorld;

constexpr float kStep = 0.02f;  // a frame of this length runs one physics step

// Legs that never step by themselves: the tests drive their state directly.
std::vector<game::Leg*> stillLegs(LegWorld& w, int n) {
    std::vector<game::Leg*> legs;
    for (int i = 0; i < n; ++i) {
        legs.push_back(
            &w.leg({float(i), 0, 0}, {float(i), 0, 0}, [](game::Leg& l) { l.tipMoveDist = 1e6f; }));
        legs.back()->RaycastTipPos({float(i), 0, 0});  // no floor: the ground point stays
    }
    return legs;
}

std::vector<bool> movable(const std::vector<game::Leg*>& legs) {
    std::vector<bool> m;
    for (auto* l : legs) m.push_back(l->Movable());
    return m;
}

TEST(LegController, PermissionPassesAfterTheWatchedLegLands) {
    LegWorld w;
    auto legs = stillLegs(w, 4);
    w.controller(legs);
    const std::vector<bool> even{true, false, true, false}, odd{false, true, false, true};
    w.frames(1);
    EXPECT_EQ(movable(legs), even);
    // The watched leg (position 0) lifts off: nothing changes while it is in the air,
    // and another leg of its group landing does not count.
    legs[0]->Animating(true);
    legs[2]->Animating(true);
    w.frames(3);
    legs[2]->Animating(false);
    w.frames(3);
    EXPECT_EQ(movable(legs), even);
    // It lands: the switch shows from the next frame's pass on.
    legs[0]->Animating(false);
    w.frames(1);
    EXPECT_EQ(movable(legs), even);
    w.frames(1);
    EXPECT_EQ(movable(legs), odd);
    // Now position 1 is watched; position 0 stepping does nothing.
    legs[0]->Animating(true);
    w.frames(2);
    legs[0]->Animating(false);
    w.frames(2);
    EXPECT_EQ(movable(legs), odd);
    legs[1]->Animating(true);
    w.frames(1);
    legs[1]->Animating(false);
    w.frames(2);
    EXPECT_EQ(movable(legs), even);
}

TEST(LegController, WithAnOddCountTheWatchedLegIsOfTheOtherGroup) {
    LegWorld w;
    auto legs = stillLegs(w, 3);
    auto& c = w.controller(legs);
    w.frames(1);
    EXPECT_EQ(movable(legs), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(c.permitsEvenGroup());  // the pass flipped it three times
    legs[0]->Animating(true);            // not watched
    w.frames(2);
    EXPECT_FALSE(c.waitingForLanding());
    legs[0]->Animating(false);
    legs[1]->Animating(true);  // watched: position 1
    w.frames(1);
    EXPECT_TRUE(c.waitingForLanding());
    legs[1]->Animating(false);
    w.frames(1);
    EXPECT_FALSE(c.waitingForLanding());
    w.frames(1);
    EXPECT_EQ(movable(legs), (std::vector<bool>{false, true, false}));
}

TEST(LegController, ALaggingTipOverridesTheOrderAtOnce) {
    const float wait = 0.5f;  // exact in binary
    struct Case {
        const char* name;
        std::vector<float> lags;
        bool overrides;
        bool evenPermitted;  // when it overrides
    };
    for (const Case& k : {
             Case{"no lag", {0, 0, 0, 0}, false, false},
             Case{"exactly maxTipWait", {0, wait, 0, 0}, false, false},
             Case{"a hair more", {0, std::nextafter(wait, 1.0f), 0, 0}, true, false},
             Case{"two lagging: the earlier (odd) decides", {0, 0.7f, 0.9f, 0}, true, false},
             Case{"two lagging: the earlier (even) decides", {0, 0, 0.9f, 0.7f}, true, true},
         }) {
        SCOPED_TRACE(k.name);
        LegWorld w;
        auto legs = stillLegs(w, 4);
        auto& c = w.controller(legs);
        c.maxTipWait = wait;
        w.frames(1);  // even permitted
        for (size_t i = 0; i < legs.size(); ++i) {
            legs[i]->TipPos(Vec3(0.0f));
            legs[i]->RaycastTipPos({k.lags[i], 0, 0});
        }
        // Also when the odd group held permission before.
        for (bool oddFirst : {false, true}) {
            if (oddFirst) {
                legs[0]->Animating(true);
                w.frames(1);
                legs[0]->Animating(false);
                w.frames(1);
            }
            w.frames(1);  // the legs measure, then the controller decides, in one frame
            const bool want = k.overrides ? k.evenPermitted : !oddFirst;
            EXPECT_EQ(legs[0]->Movable(), want) << oddFirst;
            EXPECT_EQ(legs[1]->Movable(), !want) << oddFirst;
        }
    }
}

TEST(LegController, FewerThanTwoLegsNeverStep) {
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        LegWorld w;
        w.floor();
        std::vector<game::Leg*> legs;
        if (n) legs.push_back(&w.leg({2, 0, 0}, {0, 0, 0}));
        auto& c = w.controller(legs);
        c.PosAdjustRatio = 1.0f;
        c.bodyHeightBase = 0.4f;
        w.frames(30, kStep);
        for (auto* l : legs) {
            EXPECT_FALSE(l->Movable());
            EXPECT_EQ(l->TipPos(), Vec3(2, 0, 0));
        }
        // One leg still poses the body over its tip; none leaves it where it was.
        const Vec3 want = n ? Vec3(2, 0.4f, 0) : Vec3(0, 0.5f, 0);
        EXPECT_NEAR(glm::length(w.body->position() - want), 0.0f, 1e-4f);
    }
}

TEST(LegController, PoseMovesAShareOfTheWayClampedToWhole) {
    struct Case {
        float ratio;
        float share;  // of the way after one physics step
    };
    for (Case k : {Case{0.1f, 0.1f}, Case{1, 1}, Case{5, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(k.ratio);
        LegWorld w;
        auto legs = stillLegs(w, 2);  // tips at x 0 and 1: centre (0.5, 0, 0)
        for (auto* l : legs) l->RaycastTipNormal({0, 1, 0});
        auto& c = w.controller(legs);
        c.bodyHeightBase = 0.25f;
        c.PosAdjustRatio = k.ratio;
        // The first pass runs on the controller's first frame.
        w.frames(1, 0.001f);
        const Vec3 from(0, 0.5f, 0), to(0.5f, 0.25f, 0);
        EXPECT_NEAR(glm::length(w.body->position() - (from + (to - from) * k.share)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(c.targetPosition() - to), 0.0f, 1e-6f);
    }
}

TEST(LegController, PoseTiltsButNeverSteers) {
    LegWorld w;
    const float yaw = glm::radians(30.0f);
    const Vec3 heading(std::sin(yaw), 0, std::cos(yaw));
    w.body->setRotation(eng::lookRotation(heading));
    auto legs = stillLegs(w, 4);
    // The ground tilts 20 degrees about z under every leg.
    const Vec3 n(std::sin(glm::radians(20.0f)), std::cos(glm::radians(20.0f)), 0);
    for (auto* l : legs) l->RaycastTipNormal(n);
    auto& c = w.controller(legs);
    // The target forward is the current one laid across the new up, so the body
    // ends facing its old heading laid across the slope. On the way the forward
    // leaves the plane of that heading and the up only a little (the turn toward
    // the tilt is not about the up axis).
    const Vec3 across = glm::normalize(glm::cross(n, heading));
    float wobble = 0;
    for (int i = 0; i < 100; ++i) {
        w.frames(1, kStep);
        wobble = std::max(wobble, std::abs(glm::dot(w.body->forward(), across)));
    }
    EXPECT_LT(wobble, 0.02f);
    const Vec3 laid = glm::normalize(heading - n * glm::dot(n, heading));
    EXPECT_NEAR(glm::length(w.body->forward() - laid), 0.0f, 0.02f);
    EXPECT_NEAR(glm::length(w.body->up() - n), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(c.targetUp() - n), 0.0f, 1e-6f);
}

// The body closes a share of the gap each step; once it is there (within a
// micrometre, and a millionth of a radian) it stays put instead of creeping through
// the last bits of its floats for the best part of a minute, so a standing spider's
// legs and everything that follows its body have nothing to redo.
TEST(LegController, BodyComesToRestOverStillLegs) {
    LegWorld w;
    // Tips around the world's origin, where floats are finest and the creep longest.
    std::vector<game::Leg*> legs;
    for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) {
        legs.push_back(&w.leg({x, 0, 0}, {x, 0, 0}, [](game::Leg& l) { l.tipMoveDist = 1e6f; }));
        legs.back()->RaycastTipPos({x, 0, 0});
        legs.back()->RaycastTipNormal({0, 1, 0});
    }
    w.body->setPosition({0.3f, 0.5f, -0.2f});
    w.body->setRotation(glm::angleAxis(glm::radians(10.0f), glm::normalize(Vec3(1, 0, 1))));
    auto& c = w.controller(legs);
    w.frames(5 * 60, kStep);  // 5 s
    EXPECT_NEAR(glm::length(w.body->position() - c.targetPosition()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(w.body->up() - Vec3(0, 1, 0)), 0.0f, 1e-5f);
    const uint64_t settled = eng::Object::transformClock();
    w.frames(60, kStep);
    EXPECT_TRUE(w.body->unmovedSince(settled));
}

TEST(LegController, BodyProbeReachesTenUnits) {
    struct Case {
        float height;
        bool uprights;
    };
    // Tilted 25 degrees, the probe along the body's down meets the floor at
    // height / cos 25: 9.93 from 9.0 up, 10.04 from 9.1 up.
    for (Case k : {Case{9.0f, true}, Case{9.1f, false}}) {
        SCOPED_TRACE(k.height);
        LegWorld w;
        w.floor();
        const eng::Quat tilted = glm::angleAxis(glm::radians(25.0f), Vec3(1, 0, 0));
        w.body->setPosition({0, k.height, 0});
        w.body->setRotation(tilted);
        // Legs whose probes reach nothing and that never step add nothing.
        std::vector<game::Leg*> legs;
        for (int i = 0; i < 2; ++i)
            legs.push_back(
                &w.leg({0, 0, 0}, {0, 20, 0}, [](game::Leg& l) { l.maxRayDist = 0.1f; }));
        auto& c = w.controller(legs);
        c.PosAdjustRatio = 0.0f;
        w.frames(40, kStep);
        if (k.uprights)
            EXPECT_NEAR(glm::length(w.body->up() - Vec3(0, 1, 0)), 0.0f, 1e-3f);
        else  // nothing to tilt toward: the rotation stays as it was
            EXPECT_NEAR(glm::length(w.body->up() - tilted * Vec3(0, 1, 0)), 0.0f, 1e-5f);
    }
}

TEST(LegController, MaxBodyOffsetKeepsTheBodyOnItsCarrier) {
    struct Case {
        float maxOffset;
        float wantY;  // where the body ends, its carrier holding it at 0.5
    };
    // Feet 5 units below the body, as in a leap: without a limit the body goes down
    // to them; with one it stays that near its place on the carrier.
    for (Case k : {Case{0.0f, -5.0f}, Case{0.4f, 0.1f}}) {
        SCOPED_TRACE(k.maxOffset);
        LegWorld w;
        eng::Object& carrier = w.scene->create("Carrier");
        w.body->setParent(&carrier, true);
        auto legs = stillLegs(w, 2);
        for (auto* l : legs) l->TipPos({0, -5, 0});
        auto& c = w.controller(legs);
        c.maxBodyOffset = k.maxOffset;
        w.frames(200, kStep);
        EXPECT_NEAR(w.body->position().y, k.wantY, 1e-3f);
        // The carrier moves on: the body's allowance goes with it.
        carrier.setPosition({3, 0, 0});
        w.frames(1, kStep);
        if (k.maxOffset > 0) {
            EXPECT_LE(glm::length(w.body->position() - Vec3(3, 0.5f, 0)), 0.4f + 1e-4f);
        }
    }
}

}  // namespace
