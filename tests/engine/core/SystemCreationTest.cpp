#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"

namespace {

// Systems made on first use from inside another system's hook: a click handled
// in the input step may start the scene's first tween, for example.
template <int N>
struct Late : eng::SceneSystem {
    explicit Late(eng::Scene&) {}
    int frames = 0;
    void frame() override { ++frames; }
};

struct Spawner : eng::SceneSystem {
    eng::Scene& scene;
    explicit Spawner(eng::Scene& s) : scene(s) {}
    void input() override { spawn<0, 1, 2, 3, 4, 5, 6, 7>(); }
    void endOfFrame() override { spawn<8, 9, 10, 11, 12, 13, 14, 15>(); }
    template <int... N>
    void spawn() {
        (scene.system<Late<N>>(), ...);
    }
};

TEST(SceneSystems, MayBeCreatedWhileTheSystemsRun) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "systems"));
    scene.system<Spawner>();
    engine.frame(1.0f / 60.0f);
    EXPECT_EQ(scene.systems().size(), 17u);
    // Made in the input step: already in this frame's later steps.
    EXPECT_EQ(scene.system<Late<7>>().frames, 1);
    engine.frame(1.0f / 60.0f);
    EXPECT_EQ(scene.system<Late<15>>().frames, 1);
}

}  // namespace
