// Camera shake: the noise gain is held flat at the amplitude for the seconds, then 0.
#include <gtest/gtest.h>

#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/VirtualCamera.h"
#include "game/fx/Shake.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace {

struct ShakeWorld : playertest::World {
    eng::CameraNoise* noise = nullptr;
    game::Shake* shake = nullptr;
    explicit ShakeWorld(float restingGain = 0.0f) {
        eng::Object& cam = scene->create("EndCamera");
        cam.add<eng::VirtualCamera>();
        noise = &cam.add<eng::CameraNoise>();
        noise->amplitudeGain = restingGain;
        shake = &cam.add<game::Shake>();
    }
    // Samples the gain every frame for `seconds`.
    std::vector<float> run(float seconds, float dt = 0.02f) {
        std::vector<float> g;
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) {
            engine.frame(dt);
            g.push_back(noise->amplitudeGain);
        }
        return g;
    }
};

}  // namespace

TEST(Shake, EndShakeHoldsGainFiveForThreeSecondsThenZero) {
    ShakeWorld w(0.7f);  // the assets' resting gain: 0 after the shake
    w.frames(1);
    EXPECT_TRUE(w.shake->subs);
    w.gameplay->OnShakeSuccess(5, 3);
    const auto g = w.run(3.2f);
    // The first update comes with the next frame's tween step; from then on the gain is 5.
    for (size_t i = 0; i < 149; ++i) EXPECT_EQ(g[i], 5.0f) << "frame " << i;
    EXPECT_EQ(g[149], 0.0f);  // 150 frames of 0.02 s: the tween completes
    for (size_t i = 150; i < g.size(); ++i) EXPECT_EQ(g[i], 0.0f);
}

TEST(Shake, OverlappingShakesEachWriteTheirOwnAmplitude) {
    ShakeWorld w;
    w.frames(1);
    w.gameplay->OnShakeSuccess(2, 1);
    w.run(0.5f);
    w.gameplay->OnShakeSuccess(4, 1);
    auto g = w.run(0.4f);
    EXPECT_EQ(g.back(), 4.0f);  // both update each frame, the later one last
    g = w.run(0.2f);            // the first ends at 1 s, writes 0, the second restores 4
    EXPECT_EQ(g.back(), 4.0f);
    g = w.run(0.5f);
    EXPECT_EQ(g.back(), 0.0f);
}

TEST(Shake, DestroyedShakeLeavesNoSubscriber) {
    ShakeWorld w;
    w.frames(1);
    EXPECT_EQ(w.gameplay->OnShake.size(), 1u);
    w.shake->object().destroy();
    w.frames(1);
    EXPECT_EQ(w.gameplay->OnShake.size(), 0u);
    w.gameplay->OnShakeSuccess(5, 3);  // nobody left to shake
    w.frames(10);
}

TEST(Shake, EnabledBeforeTheGameStateSubscribesOnItsFirstFrame) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "t"));
    eng::Object& cam = scene.create("Cam");
    cam.add<eng::VirtualCamera>();
    cam.add<eng::CameraNoise>();
    auto& shake = cam.add<game::Shake>();
    EXPECT_FALSE(shake.subs);  // no game state yet
    auto& g = scene.create("Gameplay").add<game::Gameplay>();
    engine.frame(0.02f);
    EXPECT_TRUE(shake.subs);
    EXPECT_EQ(g.OnShake.size(), 1u);
}
