// PunchScale: a bounce that always settles back on the rest scale.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/PunchScale.h"

TEST(PunchScale, BouncesAndSettlesOnTheRestScaleHoweverOftenItIsPlayed) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "punch"));
    eng::Object& o = scene.create("Stall");
    o.setLocalScale(eng::Vec3(2.0f));
    auto& p = o.add<eng::PunchScale>();
    float peak = 0;
    p.Play();
    for (int i = 0; i < 30; ++i) {
        engine.frame(1.0f / 60.0f);
        peak = std::max(peak, o.localScale().y);
    }
    EXPECT_GT(peak, 2.2f);
    EXPECT_EQ(o.localScale(), eng::Vec3(2.0f));
    // Played again and again before each bounce ends: no drift.
    for (int k = 0; k < 10; ++k) {
        p.Play();
        engine.runFrames(5, 1.0f / 60.0f);
    }
    engine.runFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(o.localScale(), eng::Vec3(2.0f));
    // By name, as an animation event or a button calls it.
    const eng::Operation* op = p.type().op("Play");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->takesArgument);
}
