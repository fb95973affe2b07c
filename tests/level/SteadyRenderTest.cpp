// A steady frame of level 1 drawn by the renderer (3D, UI, no overlay) makes no
// heap allocation, idle and while the spider walks. The count is process-wide,
// and a software driver (llvmpipe) compiles shader variants with C++ allocations
// while new draw states first appear, so the frames are counted after ten
// seconds of play.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "tests/engine/platform/GlFixture.h"
#include "tests/support/SteadyLevel.h"

namespace {

TEST_F(GlTest, ASteadyDrawnFrameOfLevel1AllocatesNothing) {
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "idle");
        support::SteadyLevel level;
        const eng::Viewport vp = window().viewport();
        level.engine.service<eng::Screen>().setSize(vp.width, vp.height);
        if (walking) level.holdStick();
        eng::Scene& scene = *level.engine.scene();
        const uint64_t n = level.allocationsOver(
            60,
            [&] {
                gl().render(scene, vp);
                window().swap();
            },
            600);
        EXPECT_EQ(n, 0u);
    }
}

}  // namespace
