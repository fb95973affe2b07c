// Arrow keys and WASD steer through the same events as the stick, and give way
// to it while it drags.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/player/KeyboardSteer.h"
#include "tests/game/player/StickWorld.h"

namespace {

using eng::Key;
using eng::Vec3;

struct SteerWorld : playertest::StickWorld {
    game::KeyboardSteer* steer = nullptr;
    eng::Input& input = engine.service<eng::Input>();
    SteerWorld() {
        steer = &stick->object().add<game::KeyboardSteer>();
        steer->joystick.reset(stick);
        frames(1);
    }
};

TEST(KeyboardSteer, HeldKeysSteerEveryFrameAndReleaseStopsOnce) {
    struct Case {
        const char* what;
        std::initializer_list<Key> keys;
        Vec3 dir;
        float speed;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"right arrow", {Key::Right}, {1, 0, 0}, 1},
        {"W is screen up, world +z", {Key::W}, {0, 0, 1}, 1},
        {"S and A diagonal", {Key::S, Key::A}, {-h, 0, -h}, 1},
        {"Up and Right diagonal", {Key::Up, Key::Right}, {h, 0, h}, 1},
        {"opposite keys cancel: no direction, no speed", {Key::Left, Key::Right}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteerWorld w;
        for (Key k : c.keys) w.input.press(k);
        w.frames(5);
        ASSERT_EQ(w.log.moves.size(), 5u);
        for (auto& [dir, speed] : w.log.moves) {
            EXPECT_NEAR(glm::distance(dir, c.dir), 0.0f, 1e-5f);
            EXPECT_EQ(speed, c.speed);
        }
        EXPECT_EQ(w.log.stops, 0);
        // Releasing one of two keeps steering; releasing the last stops once.
        for (Key k : c.keys) w.input.release(k);
        w.frames(5);
        EXPECT_EQ(w.log.moves.size(), 5u);
        EXPECT_EQ(w.log.stops, 1);
    }
}

TEST(KeyboardSteer, NoKeysNoEvents) {
    SteerWorld w;
    w.input.press(Key::Space);
    w.input.press(Key::Q);
    w.frames(10);
    EXPECT_TRUE(w.log.moves.empty());
    EXPECT_EQ(w.log.stops, 0);
}

TEST(KeyboardSteer, QuietWhileTheStickDrags) {
    SteerWorld w;
    w.input.press(Key::D);
    w.frames(2);
    ASSERT_EQ(w.log.moves.size(), 2u);
    // A finger takes over: the keys say nothing, not even a stop.
    w.input.pointerDown(0, {640, 100});
    w.frames(3);
    EXPECT_EQ(w.log.moves.size(), 2u);
    EXPECT_EQ(w.log.stops, 0);
    w.input.pointerMove(0, {640, 150});
    w.frames(1);
    ASSERT_EQ(w.log.moves.size(), 3u);
    EXPECT_NEAR(glm::distance(w.log.moves.back().first, Vec3(0, 0, 1)), 0.0f, 1e-5f);
    // The finger lets go with D still held: the stick stops the spider and the keys
    // take over in the same frame.
    w.input.pointerUp(0, {640, 150});
    w.frames(1);
    EXPECT_EQ(w.log.stops, 1);
    ASSERT_EQ(w.log.moves.size(), 4u);
    EXPECT_NEAR(glm::distance(w.log.moves.back().first, Vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(KeyboardSteer, HiddenSteerStaysQuietAndHidingStopsTheSpider) {
    SteerWorld w;
    w.input.press(Key::Left);
    w.frames(2);
    w.steer->object().setActive(false);  // the controls vanish (game over)
    EXPECT_EQ(w.log.stops, 1);
    w.frames(5);
    EXPECT_EQ(w.log.moves.size(), 2u);
    w.input.release(Key::Left);
    w.frames(2);
    EXPECT_EQ(w.log.stops, 1);
}

}  // namespace

TEST(KeyboardSteer, TheShownFreeCameraTakesTheKeys) {
    SteerWorld w;
    eng::Object& cam = w.scene->create("DebugCamera");
    cam.tag = game::kFreeCameraTag;
    w.input.press(Key::Right);
    w.frames(2);
    EXPECT_EQ(w.log.moves.size(), 0u);  // the free camera was already shown
    cam.setActive(false);
    w.frames(2);
    EXPECT_EQ(w.log.moves.size(), 2u);
    cam.setActive(true);  // shown while steering: the spider stops once
    w.frames(2);
    EXPECT_EQ(w.log.moves.size(), 2u);
    EXPECT_EQ(w.log.stops, 1);
}
