/*
 * Opens one offscreen window and renderer for the suite and keeps them in statics that its tests
 * share. If opening fails, the reason is stored instead, so no second attempt is made, and SetUp
 * turns it into a skip or, when GL is required, a failure.
 */
#include "GlFixture.h"

#include <cstdlib>

#include "engine/platform/Offscreen.h"

std::unique_ptr<eng::Window> GlTest::window_;
std::unique_ptr<eng::GlRenderer> GlTest::renderer_;
std::string GlTest::skipReason_;

void GlTest::SetUpTestSuite() {
    if (window_ || !skipReason_.empty()) return;
    try {
        eng::OffscreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        eng::Offscreen gl = eng::openOffscreen(o);
        window_ = std::move(gl.window);
        renderer_ = std::move(gl.renderer);
    } catch (const std::exception& e) {
        renderer_.reset();
        window_.reset();
        skipReason_ = std::string("offscreen OpenGL unavailable: ") + e.what();
    }
}

void GlTest::TearDownTestSuite() {
    // The renderer goes before the window, whose GL context it draws with.
    renderer_.reset();
    window_.reset();
}

void GlTest::SetUp() {
    if (!window_) {
        if (glRequired()) FAIL() << skipReason_ << " (WS_REQUIRE_GL is set)";
        GTEST_SKIP() << skipReason_;
    }
    window_->makeCurrent();  // a test may have opened a window of its own
}

bool glRequired() {
    const char* v = std::getenv("WS_REQUIRE_GL");
    return v && *v && std::string(v) != "0";
}

eng::FrameImage GlTest::renderToImage(eng::Scene& scene) {
    const eng::Viewport vp = window_->viewport();
    renderer_->render(scene, vp);
    // Read before the swap, since the back buffer's content is undefined afterwards.
    eng::FrameImage img = eng::readFramebuffer(vp.width, vp.height);
    window_->swap();
    return img;
}
