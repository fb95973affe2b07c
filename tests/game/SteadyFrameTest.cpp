// A steady frame of level 1, where nothing is made or destroyed, allocates
// nothing on the heap: idle and while the spider walks. The first seconds of
// the level make its prey and grow lists to their working size, and the first
// steps of the legs fill the pool of sequence frames, so the frames are counted
// after ten seconds of play that begin with a short walk.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "tests/support/SteadyLevel.h"

namespace {

TEST(SteadyFrame, Level1AllocatesNothingIdleOrWalking) {
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "idle");
        support::SteadyLevel level;
        level.allocationsOver(0, {}, 300);  // the level's prey are out
        level.holdStick();
        level.allocationsOver(0, {}, 120);  // a short walk: every leg has stepped
        level.releaseStick();
        level.allocationsOver(0, {}, 180);  // ten seconds in all: the feet have settled
        if (walking) level.holdStick();
        eng::Object* player = level.engine.scene()->findWithTag("Player");
        ASSERT_NE(player, nullptr);
        const eng::Vec3 from = player->position();
        EXPECT_EQ(level.allocationsOver(120, {}, 60), 0u);
        EXPECT_EQ(glm::length(player->position() - from) > 1.0f, walking);
    }
}

TEST(SteadyFrame, Level1AllocatesNothingWhileTheFingerMovesEveryFrame) {
    // A finger steering in circles: pointer events every frame, dispatched by the UI.
    support::SteadyLevel level;
    level.allocationsOver(0, {}, 300);
    level.holdStick();
    auto& input = level.engine.service<eng::Input>();
    const eng::Screen& screen = level.engine.service<eng::Screen>();
    const eng::Vec2 at(float(screen.width) * 0.3f, float(screen.height) * 0.2f);
    int frame = 0;
    auto steer = [&] {
        const float a = float(++frame) * 0.05f;
        input.pointerMove(0, at + 80.0f * eng::Vec2(std::cos(a), std::sin(a)));
    };
    level.allocationsOver(0, steer, 300);
    ASSERT_FALSE(input.frameEvents().empty());
    EXPECT_EQ(level.allocationsOver(120, steer, 0), 0u);
}

}  // namespace
