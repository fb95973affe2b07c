#pragma once
// Offscreen GL for tests: one window per test binary (SDL_VIDEODRIVER=offscreen
// gives EGL on llvmpipe). Machines without offscreen GL skip these tests, unless
// WS_REQUIRE_GL is set (CI sets it): there a missing context fails them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/UiPainter.h"
#include "engine/platform/Window.h"

// True when WS_REQUIRE_GL is set to anything but 0.
bool glRequired();

class GlTest : public testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 200;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    eng::GlRenderer& gl() { return *renderer_; }
    eng::SceneRenderer& renderer() { return renderer_->sceneRenderer(); }
    eng::Window& window() { return *window_; }
    // Renders the scene (3D and UI) and reads it back.
    eng::FrameImage renderToImage(eng::Scene& scene);

    static std::unique_ptr<eng::Window> window_;
    static std::unique_ptr<eng::GlRenderer> renderer_;
    static std::string skipReason_;
};
