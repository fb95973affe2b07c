/*
 * Tests the way from raw SDL events to engine input, and the pausing that follows focus and
 * visibility. The events are filled in by hand, so no window is needed. The translator remembers
 * which buttons and fingers are down, so the order of events decides whether one is passed on,
 * dropped or given a pointer number. Feeding goes one step further and puts the translated event
 * into the engine's input service, which is read after a frame.
 */
#include <gtest/gtest.h>

#include "engine/platform/PauseControl.h"
#include "engine/platform/SdlInput.h"

namespace {

using eng::InputEvent;
using eng::Vec2;
using Kind = InputEvent::Kind;

// A which value of SDL_TOUCH_MOUSEID marks a mouse event that SDL made up from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, not in points as for the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A high-DPI window: 400x300 points drawn as 800x600 pixels.
const eng::ScreenMetrics kHiDpi{400, 300, 800, 600};

// Positions turn from points with y down into pixels with y up. Mouse (100, 50) becomes x = 100 *
// 2 = 200 and y = 600 - 50 * 2 = 500; finger (0.25, 0.25) becomes x = 0.25 * 800 = 200 and y = 600
// - 0.25 * 600 = 450.
TEST(SdlInput, TranslatesPointerAndKeyEvents) {
    struct Step {
        const char* what;
        SDL_Event event;
        bool expected;
        Kind kind;
        int pointer;
        Vec2 position;
    };
    // One sequence, not separate cases: each step depends on the buttons and fingers left down by
    // those before it, so steps cannot be reordered or removed freely.
    const Step steps[] = {
        {"mouse down is pointer 0, flipped and scaled",
         mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50),
         true,
         Kind::PointerDown,
         0,
         {200, 500}},
        {"mouse move", mouseMotion(110, 60), true, Kind::PointerMove, 0, {220, 480}},
        {"a second mouse down is not a new press",
         mouseButton(SDL_MOUSEBUTTONDOWN, 110, 60),
         false,
         Kind::PointerDown,
         0,
         {}},
        {"mouse up", mouseButton(SDL_MOUSEBUTTONUP, 120, 70), true, Kind::PointerUp, 0, {240, 460}},
        {"a release never pressed is dropped",
         mouseButton(SDL_MOUSEBUTTONUP, 0, 0),
         false,
         Kind::PointerUp,
         0,
         {}},
        {"finger down gets pointer 1",
         finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f),
         true,
         Kind::PointerDown,
         1,
         {200, 450}},
        {"the fake mouse down of that touch is ignored",
         mouseButton(SDL_MOUSEBUTTONDOWN, 100, 75, SDL_TOUCH_MOUSEID),
         false,
         Kind::PointerDown,
         0,
         {}},
        {"the fake mouse move too",
         mouseMotion(100, 80, SDL_TOUCH_MOUSEID),
         false,
         Kind::PointerMove,
         0,
         {}},
        {"a second finger gets pointer 2",
         finger(SDL_FINGERDOWN, 99, 1.0f, 1.0f),
         true,
         Kind::PointerDown,
         2,
         {800, 0}},
        {"finger move keeps its pointer",
         finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f),
         true,
         Kind::PointerMove,
         1,
         {400, 300}},
        {"finger up", finger(SDL_FINGERUP, 77, 0.5f, 0.0f), true, Kind::PointerUp, 1, {400, 600}},
        {"a move of a finger not down is dropped",
         finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f),
         false,
         Kind::PointerMove,
         0,
         {}},
        {"pointer 1 is free again",
         finger(SDL_FINGERDOWN, 55, 0.0f, 1.0f),
         true,
         Kind::PointerDown,
         1,
         {0, 0}},
    };
    // Made once outside the loop, so that its state carries over from step to step.
    eng::SdlInputTranslator t;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        auto ev = t.translate(s.event, kHiDpi);
        ASSERT_EQ(ev.has_value(), s.expected);
        // A dropped event has nothing to compare, so the kind, pointer and position in those steps
        // are placeholders.
        if (!ev) continue;
        EXPECT_EQ(ev->kind, s.kind);
        EXPECT_EQ(ev->pointer, s.pointer);
        EXPECT_FLOAT_EQ(ev->position.x, s.position.x);
        EXPECT_FLOAT_EQ(ev->position.y, s.position.y);
    }
    // Fingers 99 and 55 are still down; 77 was lifted.
    EXPECT_EQ(t.fingersHeld(), 2u);
    t.reset();
    EXPECT_EQ(t.fingersHeld(), 0u);
    EXPECT_FALSE(t.mouseHeld());
}

TEST(SdlInput, KeysMapAndRepeatsAreDropped) {
    eng::SdlInputTranslator t;
    const eng::ScreenMetrics m{100, 100, 100, 100};
    struct Case {
        SDL_Keycode sdl;
        eng::Key key;
    };
    // The keypad's Enter shares one engine key with the main one.
    for (const Case& c : {Case{SDLK_q, eng::Key::Q}, Case{SDLK_e, eng::Key::E},
                          Case{SDLK_LEFT, eng::Key::Left}, Case{SDLK_3, eng::Key::Digit3},
                          Case{SDLK_F1, eng::Key::F1}, Case{SDLK_KP_ENTER, eng::Key::Enter}}) {
        auto ev = t.translate(key(SDL_KEYDOWN, c.sdl), m);
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->kind, Kind::KeyDown);
        EXPECT_EQ(ev->key, c.key);
    }
    // Auto-repeat is dropped, and so is a key the engine has no match for.
    EXPECT_FALSE(t.translate(key(SDL_KEYDOWN, SDLK_w, true), m));
    EXPECT_FALSE(t.translate(key(SDL_KEYDOWN, SDLK_PRINTSCREEN), m));
    // The release gets through although no press of W was accepted before it, unlike a mouse
    // release, which needs its press.
    auto up = t.translate(key(SDL_KEYUP, SDLK_w), m);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, Kind::KeyUp);
}

TEST(SdlInput, FeedReachesTheInputService) {
    eng::Engine engine;
    eng::Input& input = engine.service<eng::Input>();
    eng::SdlInputTranslator t;
    const eng::ScreenMetrics m{200, 100, 200, 100};
    // With 200x100 points and as many pixels only the flip matters: y = 100 - 10 = 90. The finger
    // at (0.5, 0.5) lands on (100, 50).
    t.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 20, 10), m, input);
    t.feed(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), m, input);
    t.feed(key(SDL_KEYDOWN, SDLK_d), m, input);
    engine.frame(1.0f / 60);
    const eng::PointerState* mouse = input.pointer(0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->held);
    EXPECT_EQ(mouse->position, Vec2(20, 90));
    const eng::PointerState* touch = input.pointer(1);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->position, Vec2(100, 50));
    // D alone pushes the axis fully to the positive side.
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
}

TEST(PauseControl, PausesWhileHiddenOrUnfocusedAndRestoresTheScale) {
    eng::Engine engine;
    engine.time().timeScale = 0.5f;
    eng::PauseControl p;
    // The scale in force at this moment, 0.5, is what must come back at the end.
    p.setFocused(false, engine);
    EXPECT_TRUE(p.paused());
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    // The window is now hidden as well as unfocused. Regaining focus removes only one of the two
    // reasons, so the pause holds until both are gone.
    p.setHidden(true, engine);
    p.setFocused(true, engine);
    EXPECT_TRUE(p.paused());  // still minimised
    p.setHidden(false, engine);
    EXPECT_FALSE(p.paused());
    EXPECT_EQ(engine.time().timeScale, 0.5f);

    // While paused no game time passes.
    p.setHidden(true, engine);
    const double t0 = engine.time().time;
    // At the restored scale these ten frames would add game time; a scale of 0 must keep the clock
    // exactly where it was.
    engine.runFrames(10, 0.1f);
    EXPECT_EQ(engine.time().time, t0);

    // The first control still holds the engine at scale 0, so this one is judged by its own
    // paused() and not by the time scale.
    eng::PauseControl automated;
    automated.pauseOnFocusLoss = false;
    automated.setFocused(false, engine);
    EXPECT_FALSE(automated.paused());
}

}  // namespace
