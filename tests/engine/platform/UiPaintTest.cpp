/*
 * Renders small UI scenes through the GlTest fixture and judges the result by reading pixels back
 * and by the painter's count of drawn elements. UiScene sets up a screen, a scene and a canvas
 * whose units are pixels, so a position given to element() is also the position to sample in the
 * image. The drawing tests follow one order: build the elements, run an engine frame, render, then
 * look at colours with redAt() or at raw bytes. The text fitting test skips rendering and calls
 * the painter's fitText() directly with a table of boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GlFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WorldLabel.h"

namespace {

struct UiScene {
    eng::Engine engine;
    // Not owned here: the engine takes the scene through a unique_ptr, so these pointers are good
    // for as long as the engine member lives.
    eng::Scene* scene;
    eng::Object* canvas;
    UiScene() {
        // The screen gets the fixture's own size, so canvas pixels and pixels of the rendered
        // image coincide.
        engine.service<eng::Screen>().setSize(GlTest::kWidth, GlTest::kHeight);
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "ui"));
        canvas = &scene->create("Canvas");
        auto& c = canvas->add<eng::Canvas>();
        // With another scale mode, a size of 40 might not cover 40 image pixels and the sampled
        // points below would miss.
        c.scaleMode = eng::CanvasScaleMode::ConstantPixelSize;
    }
    // An element at `centre` (pixels from the bottom-left) of `size`.
    template <class T>
    T& element(const char* name, eng::Vec2 centre, eng::Vec2 size) {
        eng::Object& o = scene->create(name, canvas);
        auto& rt = o.add<eng::RectTransform>();
        // Anchoring at the parent's corner (0, 0) makes anchoredPosition count from the
        // bottom-left of the canvas.
        rt.anchor = {0, 0};
        rt.size = size;
        rt.anchoredPosition = centre;
        return o.add<T>();
    }
};

// Compares byte channels with some slack on both sides: (255, 0, 0) passes, white fails because
// its green is above 60, and blue fails on the first test. It does no range check of its own, so x
// and y must lie inside the image.
bool redAt(const eng::FrameImage& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

TEST_F(GlTest, UiImageIsDrawnOnlyWhileShown) {
    UiScene u;
    auto& img = u.element<eng::Image>("Dot", {100, 60}, {40, 40});
    img.color = {1, 0, 0, 1};
    img.shape = eng::ImageShape::Circle;
    u.engine.frame(1.0f / 60);
    EXPECT_TRUE(redAt(renderToImage(*u.scene), 100, 60));
    EXPECT_EQ(gl().uiPainter().drawnCount(), 1);

    // Hiding is tried in two ways: first the whole object is made inactive, then the object is
    // active again and just its image component is disabled.
    img.object().setActive(false);
    u.engine.frame(1.0f / 60);
    EXPECT_FALSE(redAt(renderToImage(*u.scene), 100, 60));
    EXPECT_EQ(gl().uiPainter().drawnCount(), 0);

    // Without switching the object back on, the last check would pass because of the inactive
    // object and say nothing about setEnabled().
    img.object().setActive(true);
    img.setEnabled(false);
    u.engine.frame(1.0f / 60);
    EXPECT_FALSE(redAt(renderToImage(*u.scene), 100, 60));
}

TEST_F(GlTest, FillAmountShowsAPartOfTheImage) {
    struct Case {
        const char* what;
        eng::FillMethod method;
        eng::Vec2 shown, hidden;  // pixel offsets from the centre
    };
    const Case cases[] = {
        {"horizontal fills from the left", eng::FillMethod::Horizontal, {-10, 0}, {10, 0}},
        {"vertical fills from the bottom", eng::FillMethod::Vertical, {0, -10}, {0, 10}},
        {"radial fills clockwise from the top", eng::FillMethod::Radial, {10, 10}, {-10, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new engine and canvas for each case, so an image from the case before cannot colour
        // the sampled points.
        UiScene u;
        auto& img = u.element<eng::Image>("Bar", {160, 100}, {60, 60});
        img.color = {1, 0, 0, 1};
        img.fillMethod = k.method;
        // At 0.5 the straight fills end at the centre, and the samples lie 10 pixels to either
        // side of that edge. For the radial fill, 0.3 of a turn is 108 degrees clockwise from the
        // top: offset (10, 10) is at 45 degrees and is covered, (-10, 10) is at 315 degrees and is
        // not.
        img.fillAmount = k.method == eng::FillMethod::Radial ? 0.3f : 0.5f;
        u.engine.frame(1.0f / 60);
        const eng::FrameImage f = renderToImage(*u.scene);
        EXPECT_TRUE(redAt(f, int(160 + k.shown.x), int(100 + k.shown.y)));
        EXPECT_FALSE(redAt(f, int(160 + k.hidden.x), int(100 + k.hidden.y)));
    }
}

TEST_F(GlTest, SliderTextAndWorldLabelDraw) {
    UiScene u;
    // Centre 160 and width 200 make the slider span x from 60 to 260. A value of 5 out of 10 fills
    // it up to x = 160, so x = 100 must show the fill colour and x = 220 the background.
    auto& s = u.element<eng::Slider>("Slider", {160, 40}, {200, 20});
    s.color = {0, 0, 1, 1};
    s.fillColor = {1, 0, 0, 1};
    s.setMaxValue(10);
    s.setValue(5);
    auto& t = u.element<eng::Text>("Label", {160, 150}, {300, 60});
    t.text = "1,234";
    t.fontSize = 40;
    t.color = {1, 1, 1, 1};

    eng::Object& cam = u.scene->create("Cam");
    cam.add<eng::Camera>();
    eng::Object& target = u.scene->create("Target");
    // The camera stays at its default place, and a target at z = 10 is in front of it; the end of
    // the test moves it to z = -10, behind.
    target.setPosition({0, 0, 10});
    auto& label = u.scene->create("Label3d").add<eng::WorldLabel>();
    label.target = target.ref();
    label.offset = {0, 0, 0};
    label.text = "FULL";
    u.engine.frame(1.0f / 60);
    const eng::FrameImage f = renderToImage(*u.scene);
    // The slider counts as one although it shows two colours; the text and the world label make
    // three.
    EXPECT_EQ(gl().uiPainter().drawnCount(), 3);
    EXPECT_TRUE(redAt(f, 100, 40));  // the fill up to half
    const uint8_t* rest = f.at(220, 40);
    EXPECT_GT(rest[2], 200);
    EXPECT_LT(rest[0], 60);
    // Some white text pixels in the label's box.
    int white = 0;
    for (int x = 100; x < 220; ++x)
        for (int y = 130; y < 170; ++y) {
            const uint8_t* p = f.at(x, y);
            // The comparison yields 0 or 1, so this counts the nearly white pixels. The window has
            // 120 x 40 = 4800 of them, and asking for more than 50 leaves room for different glyph
            // shapes.
            white += p[0] > 230 && p[1] > 230 && p[2] > 230;
        }
    EXPECT_GT(white, 50);

    // Behind the camera, a world label is not drawn.
    target.setPosition({0, 0, -10});
    (void)renderToImage(*u.scene);
    // No engine frame ran after the target moved, so the label's visibility has to be worked out
    // while rendering. Slider and text remain.
    EXPECT_EQ(gl().uiPainter().drawnCount(), 2);
}

TEST_F(GlTest, TextWrapsAndShrinksToItsBox) {
    const eng::UiPainter& p = gl().uiPainter();
    struct Case {
        const char* what;
        const char* text;
        float px;
        eng::Vec2 box;
        bool wrap, shrink;
        int lines;     // in the fitted text; -1: several, 0: any
        bool smaller;  // drawn below px
    };
    const Case cases[] = {
        {"fits: left as it is", "NEST", 30, {300, 60}, true, true, 1, false},
        {"too wide: shrunk to the width", "WEBSPINNER", 110, {310, 130}, false, true, 1, true},
        {"wrapped between words",
         "spin the prey, carry the cocoons, grow the nest",
         40,
         {320, 200},
         true,
         false,
         -1,
         false},
        {"wrapped, then shrunk to the height",
         "spin the prey, carry the cocoons, grow the nest",
         40,
         {320, 60},
         true,
         true,
         0,
         true},
        {"one long word is never split", "WEBSPINNER", 110, {100, 300}, true, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = p.fitText(c.text, c.px, c.box, c.wrap, c.shrink);
        // Line breaks made by wrapping come back as newline characters in the fitted text, so one
        // more than their number is the line count.
        const int lines = 1 + int(std::count(f.text.begin(), f.text.end(), '\n'));
        // A count of 0 skips the line checks, as for the text shrunk to the height, where the
        // number of lines depends on the size finally chosen.
        if (c.lines > 0) EXPECT_EQ(lines, c.lines) << f.text;
        if (c.lines < 0) EXPECT_GT(lines, 1) << f.text;
        if (c.lines < 0) EXPECT_GT(lines, 1) << f.text;
        // Works in both directions: a text marked as not smaller must keep its full pixel size,
        // even when it is allowed to shrink.
        EXPECT_EQ(f.pixels < c.px, c.smaller);
        if (c.shrink) {
            EXPECT_LE(f.size.x, c.box.x + 0.5f);
            EXPECT_LE(f.size.y, c.box.y + 0.5f);
        }
        // A single line is left out because a long word is not split and may stick out of the box
        // when shrinking is off.
        if (c.wrap && lines > 1) EXPECT_LE(f.size.x, c.box.x + 0.5f);
    }
}

TEST_F(GlTest, FontsLoadFromDebian) {
    EXPECT_EQ(gl().fontWarning(), "");
}

}  // namespace
