// Follow's dead zone and pace, and the debug camera's keyboard mover.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/player/Follow.h"
#include "game/player/PlayerController.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace {

using eng::Vec3;

// Each case runs one 0.1 s frame at speed 2, so a moving rig covers 0.2 units along +z. At exactly
// 0.5 the rig stays put, so the edge belongs to the dead zone. From 0.6 it still takes the full
// 0.2 and ends 0.4 away: the step is not shortened to stop at the edge.
TEST(Follow, DeadZoneThenConstantPace) {
    struct Case {
        float distance;
        bool moves;
    };
    for (const Case c :
         {Case{0.3f, false}, Case{0.5f, false}, Case{0.6f, true}, Case{5.0f, true}}) {
        SCOPED_TRACE(c.distance);
        playertest::World w;
        eng::Object& target = w.scene->create("Target");
        target.setPosition(Vec3(0, 0, c.distance));
        eng::Object& rig = w.scene->create("Rig");
        auto& f = rig.add<game::Follow>();
        f.follow.reset(&target);
        f.speed = 2.0f;
        w.frames(1, 0.1f);
        const Vec3 expected = c.moves ? Vec3(0, 0, 0.2f) : Vec3(0.0f);
        EXPECT_NEAR(glm::distance(rig.position(), expected), 0.0f, 1e-5f);
    }
}

// The first frame covers 1 × 0.25 = 0.25 units along the direction (0.6, 0.8, 0), which gives
// (0.15, 0.2, 0).
TEST(Follow, HeadsStraightForTheTargetAndRestsAtTheDeadZone) {
    playertest::World w;
    eng::Object& target = w.scene->create("Target");
    target.setPosition(Vec3(3, 4, 0));  // 5 units away
    eng::Object& rig = w.scene->create("Rig");
    auto& f = rig.add<game::Follow>();
    f.follow.reset(&target);
    f.speed = 1.0f;
    w.frames(1, 0.25f);
    EXPECT_NEAR(glm::distance(rig.position(), Vec3(0.15f, 0.2f, 0)), 0.0f, 1e-5f);
    // About 4.75 units remain and each frame covers 0.05, so some 85 frames reach the dead zone
    // and the rest show that the rig stays there. The last step can end at most 0.05 inside the
    // edge, hence the lower bound of 0.4.
    w.frames(200, 0.05f);
    const float d = glm::distance(rig.position(), target.position());
    EXPECT_LE(d, 0.5f);
    EXPECT_GT(d, 0.4f);
}

// The target is never set, so each of the two frames adds one missing reference and leaves the rig
// at the origin.
TEST(Follow, MissingTargetIsCountedNotFatal) {
    playertest::World w;
    eng::Object& rig = w.scene->create("Rig");
    rig.add<game::Follow>().speed = 1.0f;
    w.frames(2);
    EXPECT_EQ(rig.position(), Vec3(0.0f));
    EXPECT_EQ(w.engine.missingReferences(), 2u);
}

struct FlyCam : playertest::World {
    eng::Object* cam = nullptr;
    FlyCam() {
        cam = &scene->create("DebugCamera");
        cam->add<game::PlayerController>();
    }
    // Presses all keys before the first frame, so they act together for the whole time.
    void hold(std::initializer_list<eng::Key> keys, float seconds) {
        auto& input = engine.service<eng::Input>();
        for (eng::Key k : keys) input.press(k);
        // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when
        // the division lands just under a whole number.
        frames(int(seconds / 0.05f + 0.5f), 0.05f);
        for (eng::Key k : keys) input.release(k);
        frames(1, 0.05f);  // releases apply on this frame: nothing moves
    }
};

TEST(PlayerController, FixedSpeeds) {
    game::PlayerController pc;
    EXPECT_FLOAT_EQ(pc.MoveSpeed(), 3.8f);
    EXPECT_FLOAT_EQ(pc.RotSpeed(), 65.0f);
}

TEST(PlayerController, NoKeysNoMovement) {
    FlyCam w;
    w.cam->setPosition(Vec3(1, 2, 3));
    w.frames(30);
    EXPECT_EQ(w.cam->position(), Vec3(1, 2, 3));
    EXPECT_EQ(w.cam->rotation(), eng::Quat(1, 0, 0, 0));
}

TEST(PlayerController, KeysMoveAlongOwnAxesAndQeTurn) {
    struct Case {
        const char* what;
        std::initializer_list<eng::Key> keys;
        Vec3 position;
        float yawDegrees;  // + turns forward toward +x
    };
    const Case cases[] = {
        {"W forward", {eng::Key::W}, {0, 0, 3.8f}, 0},
        {"Down back", {eng::Key::Down}, {0, 0, -3.8f}, 0},
        {"D right", {eng::Key::D}, {3.8f, 0, 0}, 0},
        {"Q turns left", {eng::Key::Q}, {0, 0, 0}, -65},
        {"E turns right", {eng::Key::E}, {0, 0, 0}, 65},
        {"Q and E cancel", {eng::Key::Q, eng::Key::E}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world puts the camera back at the origin, facing +z, for each case.
        FlyCam w;
        w.hold(c.keys, 1.0f);
        EXPECT_NEAR(glm::distance(w.cam->position(), c.position), 0.0f, 1e-4f);
        const Vec3 fwd = w.cam->forward();
        // With x as the first argument, the angle is 0 when facing +z and grows toward +x,
        // matching the sign of yawDegrees.
        EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), c.yawDegrees, 1e-3f);
    }
}

// Half a second at 3.8 units per second gives 1.9 along +x; movement along world axes would end on
// +z instead.
TEST(PlayerController, MovesAlongItsOwnForwardOnceTurned) {
    FlyCam w;
    w.cam->setRotation(eng::eulerDegrees(Vec3(0, 90, 0)));  // facing +x
    w.hold({eng::Key::Up}, 0.5f);
    EXPECT_NEAR(glm::distance(w.cam->position(), Vec3(1.9f, 0, 0)), 0.0f, 1e-4f);
}

}  // namespace
