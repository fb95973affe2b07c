// Buttons: clicks from the pointer, code listeners, and bindings from scene files
// that call operations by name. Sliders' bounds and values.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/loader/SceneLoader.h"
#include "engine/ui/Slider.h"

namespace {

using eng::Vec2;
using uitest::Counter;
using uitest::UiWorld;

// Each row presses, runs a frame, releases and runs another, so the state while held and the state
// after the release are checked apart. The 100 by 50 box is centred on (100, 100) and so covers x
// 50 to 150 and y 75 to 125.
TEST(Button, ClicksFromThePointerReachListeners) {
    UiWorld w;
    eng::Object& o = w.box("Buy", Vec2(100, 100), Vec2(100, 50));
    auto& button = o.add<eng::Button>();
    // The label is a child that covers the whole button, so every press on the button also lands
    // on the text. The clicks below count only because the text does not take the pointer.
    eng::Object& label =
        w.element("Label", &o, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(100, 50), false);
    label.add<eng::Text>().text = "BUY";
    int clicks = 0;
    const int id = button.addListener([&] { ++clicks; });
    w.frame();

    struct Step {
        Vec2 down, up;
        bool interactable;
        bool pressed;  // while held
        int clicks;    // in total after the release
    };
    const Step steps[] = {
        {{100, 100}, {110, 105}, true, true, 1},    // press and release on it
        {{100, 100}, {400, 400}, true, true, 1},    // released elsewhere: no click
        {{400, 400}, {100, 100}, true, false, 1},   // pressed elsewhere: no click
        {{100, 100}, {100, 100}, false, false, 1},  // not interactable
        {{140, 110}, {60, 90}, true, true, 2},      // anywhere within it
    };
    // The rows share one button and one running count, so their order matters: the totals go 1, 1,
    // 1, 1, 2.
    for (const Step& s : steps) {
        button.interactable = s.interactable;
        w.input.pointerDown(1, s.down);
        // Input waits for a frame to deliver it. Without this one, pressed() would be read before
        // the press arrived.
        w.frame();
        EXPECT_EQ(button.pressed(), s.pressed);
        w.input.pointerUp(1, s.up);
        w.frame();
        // Wherever the pointer is released, the button must not stay held.
        EXPECT_FALSE(button.pressed());
        EXPECT_EQ(clicks, s.clicks);
    }
    // The last row left the button interactable, so it is the missing listener that keeps the
    // count at 2 when click() is called directly.
    button.removeListener(id);
    button.click();
    EXPECT_EQ(clicks, 2);
}

// A scene with a canvas, a button bound to a Counter, and the counter.
std::string bindingScene(const std::string& bindings) {
    // The bindings text is pasted in unquoted as the value of onClick, so it must be JSON itself.
    // The order of objects and components counts too: FaultsNameTheField spells out the path to
    // this button by index.
    return R"({"objects": [
        {"name": "Game", "components": [{"type": "Counter"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [
                {"type": "RectTransform", "anchor": [0, 0], "pivot": [0, 0], "size": [100, 40]},
                {"type": "Image"},
                {"type": "Button", "onClick": )" +
           bindings + R"(}]}]}]})";
}

// Loads in its constructor, so a faulty scene throws AssetError out of the declaration and no
// half-loaded object is left to use.
struct LoadedScene {
    eng::Engine engine;
    eng::ComponentRegistry registry;
    // Borrowed: the engine is handed the scene, and this points at it for lookups.
    eng::Scene* scene = nullptr;
    explicit LoadedScene(const std::string& text) {
        // Types must be registered before the text is loaded, because the scene names its
        // components by string, "Counter" among them.
        eng::registerEngineTypes(registry);
        registry.add<Counter>();
        scene = &engine.setScene(eng::loadSceneText(engine, registry, text, "ui.json", "", 1));
    }
    // Looked up anew on each call and dereferenced unchecked, so it must not be called once "Game"
    // has been destroyed.
    Counter& counter() { return *scene->find("Game")->get<Counter>(); }
    eng::Button& button() { return *scene->find("Canvas/Btn")->get<eng::Button>(); }
};

// Each operation changes a different field of the Counter, so one tap shows that all three
// bindings ran, with no argument, a number and a bool.
TEST(ButtonBinding, CallsNamedOperationsWithArguments) {
    LoadedScene s(bindingScene(R"([
        {"target": "Game", "component": "Counter", "op": "Ping"},
        {"target": "Game", "component": "Counter", "op": "Add", "arg": 5},
        {"target": "Game", "component": "Counter", "op": "SetFlag", "arg": true}])"));
    int listened = 0;
    s.button().addListener([&] { ++listened; });
    s.engine.frame(1.0f / 60.0f);
    // A real tap on the button: bindings first, then the code listener.
    s.engine.service<eng::Input>().pointerDown(0, Vec2(50, 20));
    // Press and release are both queued before one frame and still make a click.
    s.engine.service<eng::Input>().pointerUp(0, Vec2(50, 20));
    s.engine.frame(1.0f / 60.0f);
    EXPECT_EQ(s.counter().pings, 1);
    EXPECT_EQ(s.counter().total, 5);
    EXPECT_TRUE(s.counter().flag);
    EXPECT_EQ(listened, 1);

    // Copies keep their bindings; a target outside the copied tree stays the same.
    eng::Object& copy = s.scene->instantiate(*s.scene->find("Canvas"));
    // The path is relative to the copy, so this is the copied button and not the original.
    copy.find("Btn")->get<eng::Button>()->click();
    EXPECT_EQ(s.counter().pings, 2);
}

// Arguments that do not fit pass loading and fail only at the click, unlike the wrong names in
// FaultsNameTheField, which stop the load.
TEST(ButtonBinding, BrokenBindingsNeverCrash) {
    LoadedScene s(bindingScene(R"([
        {"target": "Game", "component": "Counter", "op": "Add", "arg": "five"},
        {"target": "Game", "component": "Counter", "op": "Add"},
        {"target": "Game", "component": "Counter", "op": "Ping"}])"));
    s.button().click();
    EXPECT_EQ(s.button().failedBindings(), 2);  // arguments that do not fit
    EXPECT_EQ(s.counter().pings, 1);            // the rest still runs

    s.scene->find("Game")->destroy();
    // Destroying takes effect during a frame, so one must run before the target counts as gone.
    s.engine.frame(1.0f / 60.0f);
    // Read after that frame, so that the difference below comes from the click alone.
    const uint64_t before = s.engine.missingReferences();
    s.button().click();
    // The two bindings with unfit arguments are counted here as well, hence 3 and not 1.
    EXPECT_EQ(s.engine.missingReferences(), before + 3);  // each binding's target is gone
}

TEST(ButtonBinding, FaultsNameTheField) {
    struct Case {
        const char* bindings;
        // Appended to the path of the binding, so "/op" is expected as
        // "/objects/1/children/0/components/2/onClick/0/op".
        const char* pointer;
        const char* message;
    };
    // Indices start at 0: the second object is Canvas, its first child Btn, the third component
    // there the Button, then the first binding.
    const std::string b = "/objects/1/children/0/components/2/onClick/0";
    const Case cases[] = {
        {R"([{"target": "Game", "component": "Counter", "op": "Pong"}])", "/op",
         "Counter has no operation \"Pong\""},
        {R"([{"target": "Game", "component": "Button", "op": "Ping"}])", "/component",
         "object \"Game\" has no Button"},
        {R"([{"target": "Nowhere", "component": "Counter", "op": "Ping"}])", "/target", ""},
        {R"([{"component": "Counter", "op": "Ping"}])", "", "missing \"target\""},
        {R"([{"target": "Game", "component": "Counter", "op": 3}])", "/op", "expected a string"},
        {R"([{"target": "Game", "component": "Counter", "op": "Ping", "args": 1}])", "/args",
         "unknown key"},
        {R"(["Game.Ping"])", "", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bindings);
        try {
            LoadedScene s(bindingScene(c.bindings));
            // Reached only when the faulty scene loads without throwing.
            ADD_FAILURE() << "no error";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "ui.json");
            EXPECT_EQ(e.pointer(), b + c.pointer);
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

TEST(Slider, ValuesStayWithinBounds) {
    UiWorld w;
    // With its pivot at the lower left the bar runs from x 100 to 300, which the pointer checks
    // below rely on.
    eng::Object& o =
        w.element("Bar", nullptr, Vec2(0), Vec2(0), Vec2(100, 100), Vec2(200, 20), false);
    auto& s = o.add<eng::Slider>();
    std::vector<float> heard;
    s.addListener([&](float v) { heard.push_back(v); });
    s.setMaxValue(4);
    s.wholeNumbers = true;
    struct Case {
        float set, expected;
    };
    // Values are rounded and kept in range: 2.6 becomes 3, 9 stops at the maximum 4 and -1 at the
    // minimum 0.
    for (const Case& c : {Case{2, 2}, Case{2.6f, 3}, Case{9, 4}, Case{-1, 0}}) {
        s.setValue(c.set);
        EXPECT_EQ(s.value, c.expected) << c.set;
    }
    // Listeners hear the adjusted value, not the one asked for, and setMaxValue(4) on its own told
    // them nothing.
    EXPECT_EQ(heard, (std::vector<float>{2, 3, 4, 0}));
    s.setValue(4);
    s.setMaxValue(2);  // a lower maximum pulls the value down
    EXPECT_EQ(s.value, 2);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);
    s.setMaxValue(0);  // an empty table: maximum 0
    EXPECT_EQ(s.value, 0);
    // With minimum and maximum equal the range is 0, so the fraction must come out as 0 and not as
    // a division by zero.
    EXPECT_EQ(s.normalizedValue(), 0.0f);

    // Pressing on it sets the value from the pointer's x.
    s.setMaxValue(4);
    w.frame();
    // 150 pixels into a bar 200 wide is 0.75, and 0.75 of the range 0 to 4 is 3.
    w.input.pointerDown(0, Vec2(100 + 150, 110));
    w.frame();
    EXPECT_EQ(s.value, 3);
    s.interactable = false;
    // The pointer is still down from before. At the bar's left end it would set 0, so the value
    // staying at 3 shows that a drag under way is cut off too.
    w.input.pointerMove(0, Vec2(100, 110));
    w.frame();
    EXPECT_EQ(s.value, 3);
}

}  // namespace
