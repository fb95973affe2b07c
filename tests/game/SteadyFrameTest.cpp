// A steady frame of level 1, where nothing is made or destroyed, allocates
// nothing on the heap: idle and while the spider walks. The first seconds of
// the level make its prey and grow lists to their working size, so the frames
// are counted after ten seconds of play.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "tests/support/SteadyLevel.h"

namespace {

TEST(SteadyFrame, Level1AllocatesNothingIdleOrWalking) {
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "idle");
        support::SteadyLevel level;
        level.allocationsOver(0, {}, 600);  // ten seconds: the level's prey are out
        if (walking) level.holdStick();
        eng::Object* player = level.engine.scene()->findWithTag("Player");
        ASSERT_NE(player, nullptr);
        const eng::Vec3 from = player->position();
        EXPECT_EQ(level.allocationsOver(120, {}, 60), 0u);
        EXPECT_EQ(glm::length(player->position() - from) > 1.0f, walking);
    }
}

}  // namespace
