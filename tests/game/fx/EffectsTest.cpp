// Small effects: the real-time pulse of Bouncing, the camera-facing BillboardFX and
// the shared switch of the sphere markers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "game/fx/BillboardFX.h"
#include "game/fx/Bouncing.h"
#include "game/fx/SphereGizmo.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The engine owns the scene; `scene` is a plain pointer to it, so it holds only while the engine
// keeps this scene.
struct FxWorld {
    eng::Engine engine;
    eng::Scene* scene;
    FxWorld() { scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "fx")); }
    // Rounds to the nearest whole number of frames, since the float division can land just under
    // one: 0.5 s gives 30 frames, and `kFrame` itself gives 1.
    void seconds(float s) { engine.runFrames(int(s / kFrame + 0.5f), kFrame); }
};

// `speed` is the length of one half-swing in seconds, so a full up-and-down takes 1 s. The pulse
// stays off until the test calls `Animation()`.
game::Bouncing& bouncer(FxWorld& w) {
    auto& b = w.scene->create("Icon").add<game::Bouncing>();
    b.speed = 0.5f;
    b.scale1 = 1.2f;
    b.scale2 = 0.8f;
    return b;
}

TEST(Bouncing, PulsesOnceASecondInRealTimeWhileTheGameIsPaused) {
    FxWorld w;
    game::Bouncing& b = bouncer(w);
    // With game time stopped, the scale can reach the marks below only if the pulse counts
    // unscaled time.
    w.engine.time().timeScale = 0.0f;
    b.Animation();
    struct Mark {
        float at;  // seconds after Animation
        float scale;
    };
    // Half-swings of 0.5 s: up to 1.2, down to 0.8, and round again.
    const Mark marks[] = {{0.5f, 1.2f}, {1.0f, 0.8f}, {1.5f, 1.2f}, {2.0f, 0.8f}};
    float t = 0;
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.at);
        // The marks count from `Animation()`, so each pass runs just the gap since the last one,
        // 30 frames here.
        w.seconds(m.at - t);
        t = m.at;
        EXPECT_NEAR(b.object().localScale().x, m.scale, 0.03f);
    }
    EXPECT_EQ(w.engine.time().time, 0.0);  // game time stood still throughout
}

TEST(Bouncing, CancelLeansFreezesTheScaleMidSwing) {
    FxWorld w;
    game::Bouncing& b = bouncer(w);
    b.Animation();
    // 15 frames, halfway through the first swing from 1.0 up to 1.2, so the scale must lie
    // strictly between the two.
    w.seconds(0.25f);
    b.CancelLeans();
    const float frozen = b.object().localScale().x;
    EXPECT_GT(frozen, 1.0f);
    EXPECT_LT(frozen, 1.2f);
    w.seconds(2.0f);
    EXPECT_EQ(b.object().localScale().x, frozen);
}

TEST(BillboardFX, TurnsTheWayTheMainCameraLooks) {
    FxWorld w;
    eng::Object& cam = w.scene->create("Main Camera");
    cam.tag = "MainCamera";
    cam.add<eng::Camera>();
    cam.setRotation(eng::Quat(glm::radians(eng::Vec3(40, 25, 0))));
    eng::Object& label = w.scene->create("Label");
    // Off to the side of the camera, so that turning toward the camera's position would give
    // another forward than copying its direction.
    label.setPosition(eng::Vec3(3, 1, 5));
    label.add<game::BillboardFX>();
    w.seconds(kFrame);
    EXPECT_NEAR(glm::length(label.forward() - cam.forward()), 0.0f, 1e-4f);
    // Forward alone would leave the roll about it free; up pins that down.
    EXPECT_NEAR(glm::length(label.up() - cam.up()), 0.0f, 1e-4f);
    cam.setRotation(eng::Quat(glm::radians(eng::Vec3(10, -60, 0))));
    w.seconds(kFrame);
    EXPECT_NEAR(glm::length(label.forward() - cam.forward()), 0.0f, 1e-4f);
    // While nothing turns it writes nothing; a parent turned or the label turned by
    // other code, and it faces the camera again the next frame.
    eng::Object& holder = w.scene->create("Holder");
    label.setParent(&holder);
    w.seconds(kFrame);
    // The clock is shared by all objects, so an equal value a frame later means that no transform
    // at all was written.
    const uint64_t clock = eng::Object::transformClock();
    w.seconds(kFrame);
    EXPECT_EQ(eng::Object::transformClock(), clock);
    holder.setRotation(eng::Quat(glm::radians(eng::Vec3(0, 0, 70))));
    w.seconds(kFrame);
    EXPECT_NEAR(glm::length(label.forward() - cam.forward()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(label.up() - cam.up()), 0.0f, 1e-4f);
    label.setLocalRotation(eng::Quat(glm::radians(eng::Vec3(90, 0, 0))));
    w.seconds(kFrame);
    EXPECT_NEAR(glm::length(label.forward() - cam.forward()), 0.0f, 1e-4f);
}

TEST(SphereGizmo, OneSwitchShowsOrHidesEveryMarker) {
    FxWorld w;
    auto& a = w.scene->create("A").add<game::SphereGizmo>();
    auto& b = w.scene->create("B").add<game::SphereGizmo>();
    b.object().setPosition(eng::Vec3(1, 2, 3));
    b.size = 0.5f;
    b.color = eng::Color(0, 1, 0, 1);
    w.seconds(kFrame);
    eng::Gizmos g;
    w.scene->drawGizmos(g);
    ASSERT_EQ(g.spheres().size(), 2u);
    EXPECT_EQ(g.spheres()[0].radius, 0.1f);  // the default size and colour
    EXPECT_EQ(g.spheres()[0].color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(g.spheres()[1].center, eng::Vec3(1, 2, 3));
    EXPECT_EQ(g.spheres()[1].color, eng::Color(0, 1, 0, 1));

    // `Enabled()` hands out a reference to one shared flag, so writing through `a` also switches
    // `b`.
    a.Enabled() = false;
    EXPECT_FALSE(b.Enabled());
    // Drops the two spheres of the first draw, which would otherwise still be in the list.
    g.clear();
    w.scene->drawGizmos(g);
    EXPECT_TRUE(g.spheres().empty());
    EXPECT_TRUE(g.lines().empty());
}

}  // namespace
