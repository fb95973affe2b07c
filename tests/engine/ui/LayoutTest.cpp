// Canvas scaling and RectTransform placement: anchors, pivots, parents, and
// positions set directly by game code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UiFixture.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/PortraitLayout.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using uitest::UiWorld;

Vec2 xy(const eng::Object& o) {
    return Vec2(o.position());
}

}  // namespace

namespace uitest {
// Reads where an element is from its frame step: after the input step's layout
// pass, before the after-frame one.
struct PositionProbe : eng::Component {
    WS_COMPONENT(PositionProbe)
public:
    eng::Object* watched = nullptr;
    Vec2 seen{-1.0f};
    void onFrame() override { seen = Vec2(watched->position()); }
};
void PositionProbe::describe(eng::TypeBuilder<PositionProbe>&) {}
WS_COMPONENT_IMPL(PositionProbe)
}  // namespace uitest

namespace {

TEST(Canvas, ScaleFactorByMode) {
    struct Case {
        int w, h;
        eng::CanvasScaleMode mode;
        float constant, expected;
    };
    const Case cases[] = {
        {1280, 720, eng::CanvasScaleMode::MatchHeight, 1, 1.0f},
        {1920, 1080, eng::CanvasScaleMode::MatchHeight, 1, 1.5f},
        {2400, 360, eng::CanvasScaleMode::MatchHeight, 1, 0.5f},  // width does not matter
        {1920, 1080, eng::CanvasScaleMode::ConstantPixelSize, 2, 2.0f},
        {1920, 0, eng::CanvasScaleMode::MatchHeight, 1, 1.0f},  // a minimised window: no zero
        {1280, 720, eng::CanvasScaleMode::Shrink, 1, 1.0f},
        {390, 844, eng::CanvasScaleMode::Shrink, 1, 390.0f / 1280.0f},  // upright: by width
        {2560, 720, eng::CanvasScaleMode::Shrink, 1, 1.0f},             // wide: by height
        {1920, 0, eng::CanvasScaleMode::Shrink, 1, 1.0f},
    };
    for (const Case& c : cases) {
        UiWorld w(c.w, c.h);
        w.canvas->scaleMode = c.mode;
        w.canvas->constantScaleFactor = c.constant;
        w.frame();
        EXPECT_FLOAT_EQ(w.canvas->scaleFactor(), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(w.canvas->object().localScale(), Vec3(c.expected));
        EXPECT_EQ(w.canvas->object().position(), Vec3(0.0f));
    }
}

TEST(Canvas, TouchFloorHoldsInEveryScaleMode) {
    // The smallest control is 80 units tall and must keep 48 dp at 3 pixels a dp.
    for (auto mode : {eng::CanvasScaleMode::MatchHeight, eng::CanvasScaleMode::Shrink}) {
        UiWorld w(1170, 2532);
        w.engine.service<eng::Screen>().pixelsPerDp = 3;
        w.canvas->scaleMode = mode;
        w.canvas->touchTargetHeight = 80;
        w.canvas->minTouchTargetDp = 48;
        w.frame();
        EXPECT_GE(w.canvas->scaleFactor() * 80 / 3, 48.0f - 1e-3f);
    }
}

TEST(PortraitLayout, PlacesTheElementItsOwnWayOnATallCanvasOnly) {
    UiWorld w(1280, 720);
    eng::Object& e = w.element("E", nullptr, {0, 1}, {0, 1}, {16, -14}, {200, 80});
    auto& p = e.add<eng::PortraitLayout>();
    p.anchor = {0.5f, 0};
    p.pivot = {0.5f, 0};
    p.anchoredPosition = {0, 20};
    p.size = {0, 60};  // 0: keeps the width
    struct Step {
        int w, h;
        Vec2 pivotAt, size;  // canvas scale 1: pixels
    };
    const Step steps[] = {
        {1280, 720, {16, 706}, {200, 80}},
        {720, 1280, {360, 20}, {200, 60}},  // turned upright
        {1280, 720, {16, 706}, {200, 80}},  // and back
    };
    w.canvas->scaleMode = eng::CanvasScaleMode::ConstantPixelSize;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        w.engine.service<eng::Screen>().setSize(s.w, s.h);
        w.frame();
        EXPECT_EQ(xy(e), s.pivotAt);
        EXPECT_EQ(e.get<eng::RectTransform>()->screenRect().size, s.size);
    }
}

TEST(RectTransform, PivotLandsOnScreenByAnchorAndScale) {
    struct Case {
        Vec2 anchor, pivot, pos, size;
        Vec2 pixel;    // world position of the pivot at 1920x1080 (scale 1.5)
        Vec2 rectMin;  // bottom-left of the screen rectangle
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {10, 20}, {100, 50}, {15, 30}, {15, 30}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {960, 540}, {885, 502.5f}},
        {{1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1905, 1065}, {1755, 990}},
        {{1, 0}, {0.5f, 0}, {-100, 0}, {40, 40}, {1770, 0}, {1740, 0}},
        {{0, 1}, {0, 1}, {0, 0}, {200, 100}, {0, 1080}, {0, 930}},
    };
    for (const Case& c : cases) {
        UiWorld w(1920, 1080);
        eng::Object& e = w.element("E", nullptr, c.anchor, c.pivot, c.pos, c.size);
        w.frame();
        SCOPED_TRACE(::testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        EXPECT_FLOAT_EQ(e.position().x, c.pixel.x);
        EXPECT_FLOAT_EQ(e.position().y, c.pixel.y);
        EXPECT_EQ(e.position().z, 0.0f);
        const eng::Rect r = e.get<eng::RectTransform>()->screenRect();
        EXPECT_FLOAT_EQ(r.min.x, c.rectMin.x);
        EXPECT_FLOAT_EQ(r.min.y, c.rectMin.y);
        EXPECT_FLOAT_EQ(r.size.x, c.size.x * 1.5f);
        EXPECT_FLOAT_EQ(r.size.y, c.size.y * 1.5f);
        EXPECT_EQ(e.get<eng::RectTransform>()->width(), c.size.x);  // canvas units
    }
}

TEST(RectTransform, ChildrenAreInTheParentsUnitsTimesScale) {
    UiWorld w(1920, 1080);  // scale 1.5
    eng::Object& parent = w.element("P", nullptr, Vec2(0.5f), Vec2(0, 0), Vec2(0), Vec2(200, 100));
    eng::Object& corner = w.element("C", &parent, Vec2(1, 1), Vec2(0.5f), Vec2(0), Vec2(10, 10));
    // A plain child (a joystick knob) placed by local position alone.
    eng::Object& knob = w.scene->create("Knob", &parent);
    knob.setLocalPosition(Vec3(10, 0, 0));
    w.frame();
    EXPECT_EQ(xy(parent), Vec2(960, 540));
    EXPECT_EQ(xy(corner), Vec2(960 + 300, 540 + 150));  // the parent's top-right corner
    EXPECT_EQ(xy(knob), Vec2(960 + 15, 540));           // 10 units × 1.5 px

    // A scaled parent (a panel opening) scales its children with it.
    parent.setLocalScale(Vec3(0.5f));
    w.frame();
    EXPECT_EQ(xy(corner), Vec2(960 + 150, 540 + 75));
    EXPECT_FLOAT_EQ(corner.get<eng::RectTransform>()->screenRect().size.x, 7.5f);
    parent.setLocalScale(Vec3(0.0f));  // fully closed: no NaN anywhere
    w.frame();
    EXPECT_EQ(xy(corner), Vec2(960, 540));
    EXPECT_EQ(corner.get<eng::RectTransform>()->screenRect().size, Vec2(0));
}

TEST(RectTransform, KeepsAPositionSetByCode) {
    UiWorld w(1920, 1080);
    eng::Object& area = w.element("Area", nullptr, Vec2(0), Vec2(0), Vec2(0), Vec2(640, 720));
    eng::Object& base = w.element("Base", &area, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 200));
    auto* rt = base.get<eng::RectTransform>();
    w.frame();
    EXPECT_EQ(xy(base), Vec2(480, 540));

    // The joystick puts its base under the finger.
    base.setPosition(Vec3(300, 200, 0));
    const Vec3 put = base.localPosition();
    w.frame();
    w.frame();
    EXPECT_EQ(base.localPosition(), put);  // not moved back
    EXPECT_NEAR(base.position().x, 300, 1e-3);
    EXPECT_NEAR(base.position().y, 200, 1e-3);
    // anchoredPosition now describes that place, in the parent's units.
    EXPECT_NEAR(rt->anchoredPosition.x, (300 - 480) / 1.5f, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.y, (200 - 540) / 1.5f, 1e-3);

    // The element then follows its anchor again: a resize keeps its offset.
    w.engine.service<eng::Screen>().setSize(1280, 720);  // scale 1
    w.frame();
    EXPECT_NEAR(base.position().x, 320 - 120, 1e-3);
    EXPECT_NEAR(base.position().y, 360 - 226.6667f, 1e-3);

    // Setting anchoredPosition moves it at once.
    rt->setAnchoredPosition(Vec2(10, 0));
    EXPECT_EQ(xy(base), Vec2(330, 360));
    w.frame();
    EXPECT_EQ(xy(base), Vec2(330, 360));
    // A field changed directly is applied by the next layout pass.
    rt->anchoredPosition = Vec2(0, 5);
    w.frame();
    EXPECT_EQ(xy(base), Vec2(320, 365));
}

TEST(RectTransform, AnchorsFollowAScreenResize) {
    UiWorld w(1280, 720);
    eng::Object& topRight =
        w.element("TR", nullptr, Vec2(1, 1), Vec2(1, 1), Vec2(-20, -20), Vec2(50));
    w.frame();
    EXPECT_EQ(xy(topRight), Vec2(1260, 700));
    w.engine.service<eng::Screen>().setSize(1000, 1440);  // scale 2, canvas 500x720 units
    w.frame();
    EXPECT_EQ(xy(topRight), Vec2(960, 1400));
}

TEST(RectTransform, LayoutTakesInElementsAddedOrMovedAfterTheFirstFrame) {
    UiWorld w(1280, 720);  // scale 1
    eng::Object& left = w.element("L", nullptr, Vec2(0, 0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 100));
    eng::Object& right =
        w.element("R", nullptr, Vec2(1, 0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 100));
    w.frame();
    EXPECT_EQ(xy(left), Vec2(0, 360));
    EXPECT_EQ(xy(right), Vec2(1280, 360));

    // Made once the layout has run: later frames lay it out as well.
    eng::Object& badge = w.element("B", &left, Vec2(1, 1), Vec2(0.5f), Vec2(0), Vec2(10));
    w.frame();
    EXPECT_EQ(xy(badge), Vec2(100, 410));  // the left panel's top-right corner
    badge.get<eng::RectTransform>()->anchoredPosition = Vec2(5, 0);
    w.frame();
    EXPECT_EQ(xy(badge), Vec2(105, 410));

    // Moved under another panel: laid out against the new parent.
    badge.setParent(&right, false);
    w.frame();
    EXPECT_EQ(xy(badge), Vec2(1280 + 105, 410));
}

TEST(RectTransform, PlacedAtCreationBeforeAnyFrame) {
    UiWorld w(1280, 720);
    eng::Object& e = w.element("E", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(100, 0), Vec2(10));
    EXPECT_EQ(xy(e), Vec2(740, 360));  // usable on the next line after creation
    // An element copied from a template is placed inside the copy call as well.
    eng::Object& copy = w.scene->instantiate(e, &w.canvas->object());
    EXPECT_EQ(xy(copy), Vec2(740, 360));
}

// The input step lays out again only when something it reads changed since the
// last pass; whatever changed between frames, the frame steps see it placed.
TEST(RectTransform, WhatChangesBetweenFramesIsPlacedBeforeTheFrameSteps) {
    struct Case {
        const char* name;
        std::function<void(UiWorld&, eng::Object& panel, eng::Object& badge)> change;
        Vec2 seen;
    };
    auto rect = [](eng::Object& o) -> eng::RectTransform& { return *o.get<eng::RectTransform>(); };
    const Case cases[] = {
        {"nothing", [](UiWorld&, eng::Object&, eng::Object&) {}, Vec2(300, 200)},
        {"its position",
         [&](UiWorld&, eng::Object&, eng::Object& b) { rect(b).anchoredPosition = Vec2(5, 0); },
         Vec2(305, 200)},
        {"its anchor", [&](UiWorld&, eng::Object&, eng::Object& b) { rect(b).anchor = Vec2(0, 1); },
         Vec2(100, 200)},
        {"its parent's size",
         [&](UiWorld&, eng::Object& p, eng::Object&) { rect(p).size = Vec2(100, 100); },
         Vec2(200, 200)},
        {"its parent's pivot",
         [&](UiWorld&, eng::Object& p, eng::Object&) { rect(p).pivot = Vec2(1, 1); },
         Vec2(100, 100)},
        {"the screen",
         [](UiWorld& w, eng::Object&, eng::Object&) {
             w.engine.service<eng::Screen>().setSize(2560, 1440);  // scale 2
         },
         Vec2(600, 400)},
        {"moved by code",
         [](UiWorld&, eng::Object&, eng::Object& b) { b.setLocalPosition(Vec3(50, 50, 0)); },
         Vec2(150, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w(1280, 720);
        eng::Object& panel =
            w.element("P", nullptr, Vec2(0, 0), Vec2(0, 0), Vec2(100, 100), Vec2(200, 100));
        eng::Object& badge = w.element("B", &panel, Vec2(1, 1), Vec2(0.5f), Vec2(0), Vec2(10));
        auto& probe = w.scene->create("Probe").add<uitest::PositionProbe>();
        probe.watched = &badge;
        for (int i = 0; i < 3; ++i) w.frame();  // nothing changes any more
        EXPECT_EQ(probe.seen, Vec2(300, 200));
        c.change(w, panel, badge);
        w.frame();
        EXPECT_EQ(probe.seen, c.seen);
        w.frame();
        EXPECT_EQ(probe.seen, c.seen);  // and it stays
    }
}

}  // namespace
