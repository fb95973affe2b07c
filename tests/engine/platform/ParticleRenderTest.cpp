// Particles drawn by the renderer: every particle of one look in one instanced
// draw, coloured as the emitter says, and nothing once they have lived out.
#include <gtest/gtest.h>

#include <memory>

#include "GlFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/graphics/Camera.h"

namespace {

TEST_F(GlTest, ParticlesOfOneLookShareOneDraw) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "fx"));
    eng::Object& c = scene.create("Main Camera");
    c.tag = "MainCamera";
    c.setPosition({0, 0, -6});
    c.lookAt({0, 0, 0});
    c.add<eng::Camera>();
    // Two emitters of glowing magenta sparks that hang where they are sent out.
    for (float x : {-0.2f, 0.2f}) {
        eng::Object& o = scene.createDormant("Sparks");
        o.setPosition({x, 0, 0});
        auto& e = o.add<eng::ParticleEmitter>();
        e.burst = 30;
        e.speedMin = e.speedMax = 0.0f;
        e.radius = 0.05f;
        e.lifetimeMin = e.lifetimeMax = 1.0f;
        e.sizeStart = e.sizeEnd = 0.6f;
        e.colorStart = e.colorEnd = eng::Color(1, 0, 1, 1);
        e.emission = 1.0f;
        scene.awaken(o);
    }
    (void)renderToImage(scene);
    const int base = renderer().stats().drawCalls;  // the sky
    engine.frame(1.0f / 60);
    const eng::FrameImage img = renderToImage(scene);
    EXPECT_EQ(renderer().stats().particles, 60);
    EXPECT_EQ(renderer().stats().drawCalls, base + 1);
    const uint8_t* p = img.at(img.width / 2, img.height / 2);
    EXPECT_GT(p[0], 150);
    EXPECT_GT(p[2], 150);
    EXPECT_LT(p[1], 100);

    engine.runFrames(70, 1.0f / 60);  // lived out
    (void)renderToImage(scene);
    EXPECT_EQ(renderer().stats().particles, 0);
    EXPECT_EQ(renderer().stats().drawCalls, base);
}

}  // namespace
