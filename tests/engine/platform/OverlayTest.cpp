/*
 * Feeds the debug overlay made-up frame figures, then draws the same scene with it hidden and
 * shown and counts the pixels that changed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GlFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/DebugOverlay.h"

namespace {

// Compares red, green and blue but not alpha. Both images must have the same size, as b is indexed
// by a's length.
int differingPixels(const eng::FrameImage& a, const eng::FrameImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
             a.rgba[i + 2] != b.rgba[i + 2];
    return n;
}

TEST_F(GlTest, OverlayShowsGizmosFiguresAndTheObjectTree) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "overlay"));
    eng::Object& cam = s.create("Cam");
    cam.setPosition({0, 2, -6});
    cam.lookAt({0, 0, 0});
    cam.add<eng::Camera>();
    s.create("Crate").add<eng::BoxCollider>();
    engine.frame(1.0f / 60);

    eng::DebugOverlay& overlay = gl().overlay();
    uint64_t fakeAllocations = 0;
    overlay.allocationCount = [&] { return fakeAllocations; };
    // The first record sets the allocation baseline of 0; the second sees 12, so 12 - 0 = 12 per
    // frame, and the times average (16 + 18) / 2 = 17 ms.
    overlay.recordFrame(16);
    fakeAllocations += 12;
    overlay.recordFrame(18);
    EXPECT_DOUBLE_EQ(overlay.lastAllocationsPerFrame(), 12.0);
    EXPECT_DOUBLE_EQ(overlay.averageFrameMs(), 17.0);
    EXPECT_FALSE(overlay.gizmoLines(s).empty());  // the collider's box

    overlay.visible = false;
    const eng::FrameImage hidden = renderToImage(s);
    overlay.visible = true;
    // ImGui lays out new windows over two frames.
    (void)renderToImage(s);
    const eng::FrameImage shown = renderToImage(s);
    overlay.visible = false;
    // The callback refers to a local variable and the overlay outlives this test, so it must be
    // cleared here.
    overlay.allocationCount = nullptr;
    EXPECT_GT(differingPixels(hidden, shown), 2000);
}

}  // namespace
