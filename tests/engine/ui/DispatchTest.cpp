// Hit testing and the routing of pointer events to UI components.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/TypeInfo.h"

namespace {

using eng::Vec2;
using Log = std::vector<std::string>;
using uitest::UiWorld;

// Back covers 50 to 150 on both axes, Front 70 to 170 and Child 80 to 160. The point (100, 100)
// lies in all three, so only order and state decide the hit.
TEST(UiRaycast, TopmostShownTargetWins) {
    // Name of the element hit at (100, 100) after `setup` runs, "" for none.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; all they change
        // comes in as arguments.
        void (*setup)(UiWorld&, eng::Object& back, eng::Object& front, eng::Object& child);
        const char* hit;
    };
    const Case cases[] = {
        {"later sibling on top", [](UiWorld&, eng::Object&, eng::Object&, eng::Object&) {},
         "Child"},
        {"child of the later sibling hidden",
         [](UiWorld&, eng::Object&, eng::Object&, eng::Object& c) { c.setActive(false); }, "Front"},
        {"front hidden with its child",
         [](UiWorld&, eng::Object&, eng::Object& f, eng::Object&) { f.setActive(false); }, "Back"},
        {"image disabled",
         [](UiWorld&, eng::Object&, eng::Object& f, eng::Object& c) {
             // Both images go off, since disabling a component does not reach the children: with
             // only Front's disabled, Child would still be hit.
             c.get<eng::Image>()->setEnabled(false);
             f.get<eng::Image>()->setEnabled(false);
         },
         "Back"},
        {"not raycast targets",
         [](UiWorld&, eng::Object&, eng::Object& f, eng::Object& c) {
             // Cleared on both for the same reason, as the flag counts for one image alone.
             c.get<eng::Image>()->raycastTarget = false;
             f.get<eng::Image>()->raycastTarget = false;
         },
         "Back"},
        {"a clear image still takes the pointer",
         [](UiWorld&, eng::Object&, eng::Object&, eng::Object& c) {
             // Only the alpha changes, so visibility to the eye plays no part in the hit. The
             // floating stick below uses this for its touch area.
             c.get<eng::Image>()->color.a = 0;
         },
         "Child"},
        {"all hidden",
         [](UiWorld&, eng::Object& b, eng::Object& f, eng::Object&) {
             b.setActive(false);
             // Child needs no line of its own, because an inactive parent takes its children with
             // it.
             f.setActive(false);
         },
         ""},
        {"canvas hidden",
         [](UiWorld& w, eng::Object&, eng::Object&, eng::Object&) {
             w.canvas->object().setActive(false);
         },
         ""},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that one setup cannot leak into the next.
        UiWorld w;
        eng::Object& back = w.box("Back", Vec2(100, 100), Vec2(100, 100));
        eng::Object& front = w.box("Front", Vec2(120, 120), Vec2(100, 100));
        eng::Object& child =
            w.element("Child", &front, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(80, 80));
        c.setup(w, back, front, child);
        w.frame();
        eng::Graphic* g = w.ui().raycast(Vec2(100, 100));
        // A miss returns null, which is turned into an empty name to compare with the table.
        EXPECT_EQ(g ? g->object().name : std::string(), c.hit) << c.what;
    }
}

// The label lies over the circle's centre and is drawn later, so it would win the first hit if
// text took the pointer.
TEST(UiRaycast, TextIsNotATargetAndCirclesAreRound) {
    UiWorld w;
    eng::Object& circle = w.box("Circle", Vec2(100, 100), Vec2(100, 100));
    circle.get<eng::Image>()->shape = eng::ImageShape::Circle;
    eng::Object& label =
        w.element("Label", nullptr, Vec2(0), Vec2(0.5f), Vec2(100, 100), Vec2(100), false);
    label.add<eng::Text>().text = "hello";
    w.frame();
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(w.ui().raycast(Vec2(100, 100)), nullptr);
    EXPECT_EQ(w.ui().raycast(Vec2(100, 100))->object().name, "Circle");  // through the text
    // 40 pixels from the centre, within the radius of 50.
    EXPECT_NE(w.ui().raycast(Vec2(140, 100)), nullptr);
    // 45 pixels off on both axes is about 63.6 from the centre, beyond the radius of 50.
    EXPECT_EQ(w.ui().raycast(Vec2(145, 145)), nullptr);  // a corner of the square, outside the disc
    // Draw order lists the text above the circle.
    auto order = w.ui().drawOrder();
    // The list holds what is drawn, targets or not, and runs from back to front. Its size is
    // asserted before it is indexed.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1]->object().name, "Label");
}

// Both boxes log what they receive as name:event@x,y, so an event routed to the wrong element
// would show up under Other's name.
TEST(UiDispatch, DragStaysWithTheElementThatBeganIt) {
    UiWorld w;
    eng::Object& area = w.box("Area", Vec2(200, 200), Vec2(200, 200));
    w.box("Other", Vec2(600, 200), Vec2(200, 200));
    w.logger(area);
    w.logger(*w.scene->find("Canvas/Other"));
    w.frame();

    w.input.pointerDown(1, Vec2(150, 150));
    w.frame();
    EXPECT_EQ(w.log,
              (Log{"Area:down@150,150", "Area:begin@150,150"}));  // begin comes with the press
    w.log.clear();
    // Two moves in one frame are not merged: each gives a drag event of its own.
    w.input.pointerMove(1, Vec2(300, 200));
    w.input.pointerMove(1, Vec2(600, 200));  // over Other now
    w.frame();
    EXPECT_EQ(w.log, (Log{"Area:drag@300,200", "Area:drag@600,200"}));
    w.log.clear();
    w.input.pointerUp(1, Vec2(610, 210));
    w.frame();
    // Released over another element: up and end-drag, but no click.
    EXPECT_EQ(w.log, (Log{"Area:up@610,210", "Area:end@610,210"}));
    w.log.clear();

    w.input.pointerDown(1, Vec2(200, 200));
    w.input.pointerUp(1, Vec2(200, 200));  // a tap within one frame
    w.frame();
    // The order on release is fixed: up, then end of drag, then click.
    EXPECT_EQ(w.log, (Log{"Area:down@200,200", "Area:begin@200,200", "Area:up@200,200",
                          "Area:end@200,200", "Area:click@200,200"}));
    w.log.clear();
    w.input.pointerMove(1, Vec2(200, 200));  // no press: nothing
    w.input.pointerDown(2, Vec2(900, 600));  // nothing there
    w.frame();
    EXPECT_TRUE(w.log.empty());
}

// Press, drag and click are routed separately. For each, the search starts at the element hit and
// climbs until a parent handles that group.
TEST(UiDispatch, EachGroupGoesToTheFirstTakerUpTheParents) {
    UiWorld w;
    eng::Object& panel = w.box("Panel", Vec2(300, 300), Vec2(400, 400));
    eng::Object& row = w.element("Row", &panel, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(300, 60));
    eng::Object& icon = w.element("Icon", &row, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(20, 20));
    // The mask limits what an element takes: the panel handles only drags, the row only presses
    // and clicks.
    w.logger(panel, eng::kPointerDrag);
    w.logger(row, eng::kPointerPress | eng::kPointerClick);
    (void)icon;  // hit, but handles nothing itself
    w.frame();

    w.input.pointerDown(0, Vec2(300, 300));
    w.input.pointerMove(0, Vec2(305, 300));
    w.input.pointerUp(0, Vec2(305, 300));
    w.frame();
    // One touch is shared by two elements, each getting its full sequence. The release at (305,
    // 300) is still on the icon, so the click finds the row again.
    EXPECT_EQ(w.log, (Log{"Row:down@300,300", "Panel:begin@300,300", "Panel:drag@305,300",
                          "Row:up@305,300", "Panel:end@305,300", "Row:click@305,300"}));
}

TEST(UiDispatch, HidingTheDraggedElementEndsTheDrag) {
    UiWorld w;
    eng::Object& area = w.box("Area", Vec2(200, 200), Vec2(200, 200));
    w.logger(area);
    w.frame();
    w.input.pointerDown(1, Vec2(200, 200));
    w.frame();
    w.log.clear();

    // Hidden before the move is delivered, so the move to (220, 200) gives no drag event and the
    // end carries the press position.
    area.setActive(false);  // game over hides the joystick during the drag
    w.input.pointerMove(1, Vec2(220, 200));
    w.frame();
    EXPECT_EQ(w.log, (Log{"Area:end@200,200"}));  // delivered once, at the last known position
    EXPECT_EQ(w.ui().dragTarget(1), nullptr);
    w.log.clear();
    // Shown again with the pointer still down, which must not revive the old drag.
    area.setActive(true);
    w.input.pointerMove(1, Vec2(230, 200));
    w.input.pointerUp(1, Vec2(230, 200));
    w.frame();
    EXPECT_TRUE(w.log.empty());  // nothing more of that drag
}

// Unlike hiding, destroying sends no end event: the log is cleared before the destroy and must
// still be empty at the end.
TEST(UiDispatch, DestroyedDuringADragIsForgotten) {
    UiWorld w;
    eng::Object& area = w.box("Area", Vec2(200, 200), Vec2(200, 200));
    w.logger(area);
    w.frame();
    w.input.pointerDown(1, Vec2(200, 200));
    w.frame();
    w.log.clear();
    area.destroy();
    // Needed before more input is queued, so that the later move and release find the element
    // already gone.
    w.frame();  // removed at the end of this frame
    w.input.pointerMove(1, Vec2(220, 200));
    w.input.pointerUp(1, Vec2(220, 200));
    w.frame();
    EXPECT_TRUE(w.log.empty());
}

// Events come out in the order they were queued, whichever pointer they belong to: Right's drag
// precedes Left's because its move was queued first.
TEST(UiDispatch, PointersAreIndependent) {
    UiWorld w;
    w.logger(w.box("Left", Vec2(100, 100), Vec2(100, 100)));
    w.logger(w.box("Right", Vec2(1000, 100), Vec2(100, 100)));
    w.frame();
    w.input.pointerDown(1, Vec2(100, 100));
    w.input.pointerDown(2, Vec2(1000, 100));
    w.input.pointerMove(2, Vec2(900, 100));
    w.input.pointerMove(1, Vec2(150, 100));
    w.input.pointerUp(1, Vec2(150, 100));
    w.frame();
    EXPECT_EQ(w.log, (Log{"Left:down@100,100", "Left:begin@100,100", "Right:down@1000,100",
                          "Right:begin@1000,100", "Right:drag@900,100", "Left:drag@150,100",
                          "Left:up@150,100", "Left:end@150,100", "Left:click@150,100"}));
    // Pointer 2 was not released, so its drag is still open although pointer 1 has finished.
    EXPECT_NE(w.ui().dragTarget(2), nullptr);
}

TEST(UiDispatch, DeltaAndPressPositionTravelWithTheEvents) {
    struct Probe : uitest::PointerLog {
        // Holds copies, so the events can be read once the frame is over.
        std::vector<eng::PointerEvent> got;
        void onDrag(const eng::PointerEvent& e) override { got.push_back(e); }
    };
    UiWorld w;
    eng::Object& area = w.box("Area", Vec2(200, 200), Vec2(200, 200));
    // The object takes ownership of the probe, and the cast gets the concrete type back to read
    // what it gathered.
    auto& probe = static_cast<Probe&>(area.addComponent(std::make_unique<Probe>(), true));
    w.frame();
    w.input.pointerDown(3, Vec2(200, 200));
    w.input.pointerMove(3, Vec2(210, 205));
    w.input.pointerMove(3, Vec2(230, 205));
    w.frame();
    ASSERT_EQ(probe.got.size(), 2u);
    EXPECT_EQ(probe.got[1].pointerId, 3);
    // Measured from the previous move, 230 - 210 = 20, and not from the press, which would give
    // (30, 5).
    EXPECT_EQ(probe.got[1].delta, Vec2(20, 0));
    EXPECT_EQ(probe.got[1].pressPosition, Vec2(200, 200));
}

// A floating stick as the game builds one: the base jumps under the finger and
// the knob, a child of the base, moves in the base's own units.
struct Stick : eng::Component, eng::PointerHandler {
    WS_COMPONENT(Stick)
public:
    // Both must be set before the first frame, because onFirstFrame already dereferences joy.
    eng::Ref<eng::RectTransform> joy, pad;
    // The knob's distance from the base's centre as a share of the radius, from 0 to 1.
    float speed = 0;
    void onFirstFrame() override { joy->object().setActive(false); }
    void onBeginDrag(const eng::PointerEvent& e) override {
        joy->object().setActive(true);
        // A world position, so the base lands under the finger wherever its parent is. The knob is
        // then centred by its local position.
        joy->object().setPosition(eng::Vec3(e.position, 0));
        pad->object().setLocalPosition(eng::Vec3(0));
    }
    void onDrag(const eng::PointerEvent& e) override {
        Vec2 offset = e.position - Vec2(joy->object().position());
        // A quarter of the base's width in canvas units: 50 for a width of 200. It can be compared
        // with the pixel offset because the test runs at scale 1.
        const float r = 0.25f * joy->width();
        // Only an offset longer than r is normalised, so a finger right on the centre never
        // divides by zero.
        if (glm::length(offset) > r) offset = glm::normalize(offset) * r;
        pad->object().setLocalPosition(eng::Vec3(offset, 0));
        // Read back from the placed objects, so it also checks that the knob's local position
        // takes effect at once.
        speed = glm::length(Vec2(pad->object().position()) - Vec2(joy->object().position())) / r;
    }
    void onEndDrag(const eng::PointerEvent&) override {
        joy->object().setActive(false);
        pad->object().setLocalPosition(eng::Vec3(0));
    }
};
void Stick::describe(eng::TypeBuilder<Stick>&) {}
WS_COMPONENT_IMPL(Stick)

TEST(UiDispatch, FloatingStickFollowsTheFinger) {
    UiWorld w(1280, 720);  // scale 1: knob units are pixels
    // Covers the left half of the window from the lower-left corner, so both touches below start
    // inside it.
    eng::Object& area = w.element("Area", nullptr, Vec2(0), Vec2(0), Vec2(0), Vec2(640, 720));
    area.get<eng::Image>()->color.a = 0;
    eng::Object& base = w.element("Joy", &area, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 200));
    eng::Object& knob = w.element("Pad", &base, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(80, 80));
    auto& stick = area.add<Stick>();
    stick.joy.reset(base.get<eng::RectTransform>());
    stick.pad.reset(knob.get<eng::RectTransform>());
    // Runs onFirstFrame, which hides the base.
    w.frame();
    EXPECT_FALSE(base.activeSelf());

    w.input.pointerDown(1, Vec2(200, 150));  // the knob and base are hidden: the area is hit
    w.frame();
    EXPECT_TRUE(base.activeSelf());
    EXPECT_EQ(Vec2(base.position()), Vec2(200, 150));
    w.input.pointerMove(1, Vec2(225, 150));  // half the radius (0.25 × 200 = 50)
    w.frame();
    EXPECT_FLOAT_EQ(stick.speed, 0.5f);
    w.input.pointerMove(1, Vec2(200, 400));  // beyond: on the circle, and over the knob itself
    w.frame();
    EXPECT_FLOAT_EQ(stick.speed, 1.0f);
    EXPECT_EQ(Vec2(base.position()), Vec2(200, 150));  // the layout kept the base where put
    // The offset of 250 is cut to 50, which puts the knob at 150 + 50 = 200.
    EXPECT_EQ(Vec2(knob.position()), Vec2(200, 200));
    w.input.pointerUp(1, Vec2(200, 400));
    w.frame();
    EXPECT_FALSE(base.activeSelf());

    // A second touch elsewhere starts from there.
    w.input.pointerDown(2, Vec2(500, 600));
    w.frame();
    // The base has left its old place at (200, 150), so nothing of the first touch carries over.
    EXPECT_EQ(Vec2(base.position()), Vec2(500, 600));
}

}  // namespace
