// Frame times the loop is given that no clock may take up.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Engine.h"

TEST(FrameTime, NegativeOrNotANumberCountsAsZeroAndHugeIsClamped) {
    eng::Engine engine;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float dt : {nan, -1.0f, -inf}) {
        engine.frame(dt);
        EXPECT_EQ(engine.time().time, 0.0) << dt;
        EXPECT_EQ(engine.time().unscaledDeltaTime, 0.0f) << dt;
    }
    // The clock is still at zero after the three bad frames, so one infinite frame leaves it at
    // exactly maximumDeltaTime. All four calls count as frames.
    engine.frame(inf);
    EXPECT_FLOAT_EQ(float(engine.time().time), engine.time().maximumDeltaTime);
    EXPECT_EQ(engine.time().frameCount, 4u);
}
