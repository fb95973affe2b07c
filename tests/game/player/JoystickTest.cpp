// The floating stick: its maths (direction, speed, knob travel), its two states,
// and the path from injected pointer events through the UI to Gameplay's events.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/game/player/StickWorld.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using playertest::StickWorld;

constexpr float kEps = 1e-4f;

TEST(Joystick, BaseHiddenOnFirstFrameAndShownWhileDragging) {
    StickWorld w;
    EXPECT_FALSE(w.base->activeSelf());
    EXPECT_FLOAT_EQ(w.stick->radius(), 50.0f);

    w.stick->onBeginDrag(StickWorld::at({400, 150}));
    EXPECT_TRUE(w.base->activeSelf());
    EXPECT_TRUE(w.stick->dragging());
    EXPECT_NEAR(glm::distance(w.base->position(), Vec3(400, 150, 0)), 0.0f, kEps);
    EXPECT_EQ(w.knob->localPosition(), Vec3(0.0f));
    EXPECT_EQ(w.stick->speed, 0.0f);
    // Beginning a drag raises nothing.
    EXPECT_TRUE(w.log.moves.empty());
    EXPECT_EQ(w.log.stops, 0);

    // The base stays where the drag began while frames run (the layout keeps it).
    w.frames(3);
    EXPECT_NEAR(glm::distance(w.base->position(), Vec3(400, 150, 0)), 0.0f, kEps);
}

TEST(Joystick, DragMovementsGiveDirectionSpeedAndKnobTravel) {
    struct Case {
        const char* what;
        Vec2 offset;  // pointer offset from where the drag began, pixels
        Vec3 dir;
        float speed;
        Vec2 knob;
    };
    const Case cases[] = {
        {"half the radius to the right", {25, 0}, {1, 0, 0}, 0.5f, {25, 0}},
        {"screen up is world +z", {0, 10}, {0, 0, 1}, 0.2f, {0, 10}},
        {"exactly on the circle", {-30, -40}, {-0.6f, 0, -0.8f}, 1.0f, {-30, -40}},
        {"beyond the radius: knob on the circle", {300, 400}, {0.6f, 0, 0.8f}, 1.0f, {30, 40}},
        {"far left", {-500, 0}, {-1, 0, 0}, 1.0f, {-50, 0}},
        {"on the base: zero direction, speed 0", {0, 0}, {0, 0, 0}, 0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickWorld w;
        const Vec2 start(640, 180);
        w.stick->onBeginDrag(StickWorld::at(start));
        w.stick->onDrag(StickWorld::at(start + c.offset));
        ASSERT_EQ(w.log.moves.size(), 1u);
        EXPECT_NEAR(glm::distance(w.log.moves[0].first, c.dir), 0.0f, kEps);
        EXPECT_NEAR(w.log.moves[0].second, c.speed, kEps);
        EXPECT_NEAR(glm::distance(w.stick->dir, c.dir), 0.0f, kEps);
        EXPECT_NEAR(w.stick->speed, c.speed, kEps);
        EXPECT_NEAR(glm::distance(Vec2(w.knob->localPosition()), c.knob), 0.0f, kEps);
        EXPECT_EQ(w.log.stops, 0);
    }
}

TEST(Joystick, EveryMovementRaisesOnMove) {
    StickWorld w;
    w.stick->onBeginDrag(StickWorld::at({640, 180}));
    for (int k = 0; k < 5; ++k) w.stick->onDrag(StickWorld::at({640.0f + 10.0f * float(k), 180}));
    ASSERT_EQ(w.log.moves.size(), 5u);
    EXPECT_EQ(w.log.moves[0].second, 0.0f);  // the first one sits on the base
    EXPECT_NEAR(w.log.moves[4].second, 0.8f, kEps);
}

TEST(Joystick, EndDragAlwaysStopsAndResets) {
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "after movements" : "without any movement");
        StickWorld w;
        w.stick->onBeginDrag(StickWorld::at({640, 180}));
        if (moved) w.stick->onDrag(StickWorld::at({700, 230}));
        w.stick->onEndDrag(StickWorld::at({700, 230}));
        EXPECT_EQ(w.log.stops, 1);
        EXPECT_EQ(w.stick->dir, Vec3(0.0f));
        EXPECT_EQ(w.stick->speed, 0.0f);
        EXPECT_EQ(w.knob->localPosition(), Vec3(0.0f));
        EXPECT_FALSE(w.base->activeSelf());
        EXPECT_FALSE(w.stick->dragging());
    }
}

TEST(Joystick, SecondFingerIsIgnoredWhileTheFirstSteers) {
    StickWorld w;
    w.stick->onBeginDrag(StickWorld::at({640, 180}, 1));
    w.stick->onBeginDrag(StickWorld::at({100, 100}, 2));
    w.stick->onDrag(StickWorld::at({120, 100}, 2));
    w.stick->onEndDrag(StickWorld::at({120, 100}, 2));
    EXPECT_TRUE(w.log.moves.empty());
    EXPECT_EQ(w.log.stops, 0);
    EXPECT_NEAR(glm::distance(w.base->position(), Vec3(640, 180, 0)), 0.0f, kEps);
    w.stick->onDrag(StickWorld::at({665, 180}, 1));
    ASSERT_EQ(w.log.moves.size(), 1u);
    EXPECT_NEAR(w.log.moves[0].second, 0.5f, kEps);
}

// A drag whose beginning was ignored stays ignored to its end, also once the
// finger that steered has lifted: no moves from the old base, no second stop.
TEST(Joystick, IgnoredSecondFingerStaysIgnoredAfterTheFirstLifts) {
    StickWorld w;
    w.stick->onBeginDrag(StickWorld::at({640, 180}, 1));
    w.stick->onBeginDrag(StickWorld::at({100, 100}, 2));
    w.stick->onDrag(StickWorld::at({665, 180}, 1));
    w.stick->onEndDrag(StickWorld::at({665, 180}, 1));
    ASSERT_EQ(w.log.moves.size(), 1u);
    ASSERT_EQ(w.log.stops, 1);
    w.stick->onDrag(StickWorld::at({130, 100}, 2));
    w.stick->onEndDrag(StickWorld::at({130, 100}, 2));
    EXPECT_EQ(w.log.moves.size(), 1u);
    EXPECT_EQ(w.log.stops, 1);
    EXPECT_FALSE(w.base->activeSelf());
    EXPECT_EQ(w.knob->localPosition(), Vec3(0.0f));
    // The next touch takes the stick as usual.
    w.stick->onBeginDrag(StickWorld::at({300, 100}, 2));
    w.stick->onDrag(StickWorld::at({300, 125}, 2));
    ASSERT_EQ(w.log.moves.size(), 2u);
    EXPECT_NEAR(w.log.moves[1].second, 0.5f, kEps);
}

TEST(Joystick, KnobFollowsTheFingerAtAnyUiScale) {
    // A 1080-pixel screen scales the 720-unit canvas by 1.5.
    StickWorld w;
    w.engine.service<eng::Screen>().setSize(1920, 1080);
    w.frames(1);
    w.stick->onBeginDrag(StickWorld::at({900, 200}));
    w.stick->onDrag(StickWorld::at({900 + 37.5f, 200}));  // 25 units at 1.5 pixels a unit
    ASSERT_EQ(w.log.moves.size(), 1u);
    EXPECT_NEAR(w.log.moves[0].second, 0.5f, kEps);
    EXPECT_NEAR(glm::distance(w.knob->position(), Vec3(937.5f, 200, 0)), 0.0f, 1e-3f);
}

TEST(Joystick, PointerEventsThroughTheUi) {
    StickWorld w;
    auto& input = w.engine.service<eng::Input>();
    input.pointerDown(0, {500, 120});
    w.frames(1);
    EXPECT_TRUE(w.base->activeInHierarchy());
    EXPECT_TRUE(w.log.moves.empty());
    input.pointerMove(0, {500, 145});
    w.frames(1);
    ASSERT_EQ(w.log.moves.size(), 1u);
    EXPECT_NEAR(glm::distance(w.log.moves[0].first, Vec3(0, 0, 1)), 0.0f, kEps);
    EXPECT_NEAR(w.log.moves[0].second, 0.5f, kEps);
    input.pointerUp(0, {500, 145});
    w.frames(1);
    EXPECT_EQ(w.log.stops, 1);
    EXPECT_FALSE(w.base->activeInHierarchy());

    // A press above the joystick's area (the upper half of the screen) misses it.
    input.pointerDown(0, {500, 600});
    input.pointerMove(0, {520, 600});
    input.pointerUp(0, {520, 600});
    w.frames(1);
    EXPECT_EQ(w.log.moves.size(), 1u);
    EXPECT_EQ(w.log.stops, 1);
}

}  // namespace
