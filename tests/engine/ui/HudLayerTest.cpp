// What the HUD needs of the UI layer: the canvas's touch-target floor, stepped
// sliders, and panels whose scale scales their whole subtree around the pivot.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Slider.h"

namespace {

using eng::Vec2;
using uitest::UiWorld;

// The measure: a control `touchTargetHeight` canvas units tall is
// scaleFactor × that many pixels, i.e. that ÷ pixelsPerDp density-independent
// pixels, and must be at least minTouchTargetDp.
TEST(Canvas, TouchTargetsKeepTheirMinimumHeightOnPhoneWindows) {
    struct Case {
        const char* what;
        int w, h;
        float pixelsPerDp;
        float expectedScale;
    };
    // Reference height 720, smallest control 76 units, floor 48 dp.
    const Case cases[] = {
        {"desktop 1280x720: the height rules", 1280, 720, 1.0f, 1.0f},
        {"phone landscape 780x360 dp at 1 px/dp: the floor", 780, 360, 1.0f, 48.0f / 76.0f},
        {"phone 2340x1080 px at 3 px/dp: the floor", 2340, 1080, 3.0f, 144.0f / 76.0f},
        {"tablet 2048x1536 px at 2 px/dp: the height rules", 2048, 1536, 2.0f, 1536.0f / 720.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w(c.w, c.h);
        w.engine.service<eng::Screen>().pixelsPerDp = c.pixelsPerDp;
        w.canvas->touchTargetHeight = 76;
        w.canvas->minTouchTargetDp = 48;
        eng::Object& b = w.box("Buy", Vec2(200, 200), Vec2(200, 76));
        w.frame();
        EXPECT_FLOAT_EQ(w.canvas->scaleFactor(), c.expectedScale);
        const float dp = b.get<eng::Image>()->screenRect().size.y / c.pixelsPerDp;
        EXPECT_GE(dp, 48.0f - 1e-3f);
    }
    // Off unless both fields are set.
    UiWorld w(780, 360);
    w.canvas->minTouchTargetDp = 48;
    EXPECT_FLOAT_EQ(w.canvas->scaleFactor(), 0.5f);
}

TEST(Slider, StepsAreTheWholeUnitsBetweenTheBounds) {
    struct Case {
        bool showSteps;
        float min, max, value;
        int steps, filled;
    };
    const Case cases[] = {
        {true, 0, 4, 0, 4, 0},    {true, 0, 4, 2, 4, 2},  {true, 0, 4, 4, 4, 4},
        {true, 0, 4, 1.5f, 4, 1},  // a step is filled once it is reached
        {true, 0, 0, 0, 0, 0},     // an empty table: a plain, empty bar
        {true, 1, 3, 2, 2, 1},    {false, 0, 4, 2, 0, 0}, {true, 0, 100, 5, 0, 0},  // too many
    };
    UiWorld w;
    for (const Case& c : cases) {
        eng::Object& o = w.element("Bar", nullptr, Vec2(0), Vec2(0), Vec2(0), Vec2(200, 20), false);
        auto& s = o.add<eng::Slider>();
        s.showSteps = c.showSteps;
        s.setMinValue(c.min);
        s.setMaxValue(c.max);
        s.setValue(c.value);
        EXPECT_EQ(s.stepCount(), c.steps) << c.min << ".." << c.max;
        EXPECT_EQ(s.filledSteps(), c.filled) << c.value;
    }
}

TEST(Panel, ItsScaleScalesTheSubtreeAroundThePivot) {
    UiWorld w;
    // A panel centred on screen with its pivot at its centre; a button near a corner.
    eng::Object& panel =
        w.element("Panel", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(400, 300));
    eng::Object& button =
        w.element("Buy", &panel, Vec2(1, 1), Vec2(1, 1), Vec2(-10, -10), Vec2(100, 50));
    auto& click = button.add<eng::Button>();
    int clicks = 0;
    click.addListener([&] { ++clicks; });
    w.frame();
    const eng::Rect full = button.get<eng::Image>()->screenRect();
    EXPECT_EQ(full.max(), Vec2(640 + 190, 360 + 140));

    eng::tweens(*w.scene).scale(panel, eng::Vec3(0.5f), 0.5f);
    for (int k = 0; k < 40; ++k) w.frame();
    const eng::Rect half = button.get<eng::Image>()->screenRect();
    EXPECT_EQ(half.size, full.size * 0.5f);
    EXPECT_EQ(half.max(), Vec2(640 + 95, 360 + 70));  // halfway to the pivot

    // At scale 0 the panel and everything on it is out of reach.
    panel.setLocalScale(eng::Vec3(0.0f));
    w.frame();
    w.input.pointerDown(1, Vec2(640, 360));
    w.frame();
    w.input.pointerUp(1, Vec2(640, 360));
    w.frame();
    EXPECT_EQ(w.ui().raycast(Vec2(640, 360)), nullptr);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
