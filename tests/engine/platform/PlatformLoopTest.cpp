// The windowed run's loop, driven offscreen with hand-made SDL events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "GlFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/platform/DebugOverlay.h"
#include "engine/platform/PlatformLoop.h"

namespace {

namespace fs = std::filesystem;

// A tiny scene with a camera and a hidden free camera.
struct LoopWorld {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::Object* freeCam = nullptr;
    LoopWorld() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "loop"));
        eng::Object& cam = scene->create("Cam");
        cam.setPosition({0, 2, -6});
        cam.add<eng::Camera>();
        freeCam = &scene->create("DebugCamera");
        freeCam->tag = eng::kFreeCameraTag;
        freeCam->setActive(false);
    }
};

class PlatformLoopTest : public GlTest {
protected:
    // The loop under test; null (and the test skipped or failed) without GL.
    std::unique_ptr<eng::PlatformLoop> open(eng::Engine& engine, eng::PlatformOptions o) {
        o.window.width = kWidth;
        o.window.height = kHeight;
        o.window.vsync = false;
        o.window.msaa = 0;
        return std::make_unique<eng::PlatformLoop>(engine, o);
    }
    static void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
};

TEST_F(PlatformLoopTest, TheSpeedIsTheTimeScaleSoRealClocksStayReal) {
    LoopWorld w;
    eng::PlatformOptions o;
    o.timeScale = 4.0f;
    o.untilSeconds = 1.0;
    o.maxFps = 0;
    auto loop = open(w.engine, o);
    EXPECT_EQ(loop->run(), 0);
    EXPECT_TRUE(loop->finished());
    EXPECT_FLOAT_EQ(w.engine.time().timeScale, 4.0f);
    EXPECT_GE(w.engine.time().time, 1.0);
    // Game time runs four times as fast as the real clock, which is not scaled.
    EXPECT_NEAR(w.engine.time().unscaledTime * 4.0, w.engine.time().time, 1e-3);
    EXPECT_FALSE(loop->runOneFrame());  // over for good
}

TEST_F(PlatformLoopTest, F1ShowsTheOverlayWithItsFreeCameraAndEscapeQuits) {
    LoopWorld w;
    eng::PlatformOptions o;
    o.maxFps = 0;
    auto loop = open(w.engine, o);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_FALSE(w.freeCam->activeSelf());

    key(SDLK_F1);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_TRUE(loop->renderer().overlay().visible);
    EXPECT_TRUE(w.freeCam->activeSelf());

    // A scene loaded while the overlay is shown gets its free camera shown too.
    eng::Scene& next = w.engine.setScene(std::make_unique<eng::Scene>(w.engine, 2, "next"));
    eng::Object& cam2 = next.create("DebugCamera");
    cam2.tag = eng::kFreeCameraTag;
    cam2.setActive(false);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_TRUE(cam2.activeSelf());

    key(SDLK_F1);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_FALSE(loop->renderer().overlay().visible);
    EXPECT_FALSE(cam2.activeSelf());

    key(SDLK_ESCAPE);
    EXPECT_FALSE(loop->runOneFrame());
    EXPECT_EQ(loop->run(), 0);
}

TEST_F(PlatformLoopTest, LosingFocusPausesAndGivesTheSpeedBack) {
    LoopWorld w;
    eng::PlatformOptions o;
    o.timeScale = 2.0f;
    o.maxFps = 0;
    auto loop = open(w.engine, o);
    ASSERT_TRUE(loop->runOneFrame());  // the window's own first events
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    ASSERT_TRUE(loop->runOneFrame());
    const double paused = w.engine.time().time;
    EXPECT_EQ(w.engine.time().timeScale, 0.0f);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_EQ(w.engine.time().time, paused);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    ASSERT_TRUE(loop->runOneFrame());
    EXPECT_EQ(w.engine.time().timeScale, 2.0f);
}

TEST_F(PlatformLoopTest, TheFrameRateCapHoldsFramesApart) {
    LoopWorld w;
    eng::PlatformOptions o;
    o.maxFps = 30;
    auto loop = open(w.engine, o);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(loop->runOneFrame());
    // The first frame counts 1/60 s; each later one at least 1/30 s of real time.
    EXPECT_GE(w.engine.time().unscaledTime, 1.0 / 60 + 6.0 / 30 - 1e-3);
}

TEST_F(PlatformLoopTest, AScreenshotEndsTheRunOrSaysWhyItFailed) {
    LoopWorld w;
    const fs::path png =
        fs::temp_directory_path() / ("ws-platform-loop-shot-" + std::to_string(getpid()) + ".png");
    fs::remove(png);
    struct Case {
        std::string file;
        int code;
    };
    for (const Case& c : {Case{png.string(), 0}, Case{"/nonexistent-folder/shot.png", 1}}) {
        SCOPED_TRACE(c.file);
        eng::PlatformOptions o;
        o.maxFps = 0;
        o.screenshotFile = c.file;
        o.screenshotAt = w.engine.time().time + 0.1;
        auto loop = open(w.engine, o);
        EXPECT_EQ(loop->run(), c.code);
        EXPECT_EQ(loop->error().empty(), c.code == 0);
        // The shot's frame ends the run (a frame lasts at most 0.25 s of game time).
        EXPECT_LT(w.engine.time().time, o.screenshotAt + 0.3);
    }
    EXPECT_GT(fs::file_size(png), 100u);
    fs::remove(png);
}

}  // namespace
