// Engine services at the start of a frame: they see the frame's clocks, and may
// create other services there.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

struct Late : eng::EngineService {
    explicit Late(eng::Engine&) {}
    int frames = 0;
    void beginFrame() override { ++frames; }
};

struct Probe : eng::EngineService {
    eng::Engine& engine;
    std::vector<double> seen;
    explicit Probe(eng::Engine& e) : engine(e) {}
    void beginFrame() override {
        seen.push_back(engine.time().time);
        // A service made here lands in the list being walked.
        engine.service<Late>();
    }
};

TEST(EngineService, BeginFrameSeesTheFramesGameTime) {
    eng::Engine engine;
    auto& probe = engine.service<Probe>();
    engine.time().timeScale = 0.5f;
    engine.frame(0.1f);
    engine.frame(0.1f);
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_NEAR(probe.seen[0], 0.05, 1e-6);  // already advanced by this frame
    EXPECT_NEAR(probe.seen[1], 0.10, 1e-6);
    EXPECT_EQ(engine.service<Late>().frames, 2);  // created in frame 1, called in the same walk
}

}  // namespace
