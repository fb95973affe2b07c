// World labels shrink with their panel's scale, down to nothing.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/WorldLabel.h"

TEST(WorldLabel, FontFollowsThePanelScale) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "labels"));
    eng::Object& panel = scene.create("Panel");
    eng::Object& o = scene.create("Label", &panel);
    auto& l = o.add<eng::WorldLabel>();
    l.fontSize = 20;
    l.text = "0/1";
    EXPECT_TRUE(l.shown());
    EXPECT_FLOAT_EQ(l.fontSize * l.scaleFactor(), 20.0f);
    // Only the panel is scaled, never the label itself, so the factor has to come through the
    // parent: 20 * 0.5 = 10.
    panel.setLocalScale(eng::Vec3(0.5f));
    EXPECT_FLOAT_EQ(l.fontSize * l.scaleFactor(), 10.0f);
    panel.setLocalScale(eng::Vec3(0.0f));
    // Compared exactly, so the factor must reach zero itself and not a small minimum.
    EXPECT_EQ(l.scaleFactor(), 0.0f);
}
