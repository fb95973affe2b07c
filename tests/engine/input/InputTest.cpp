// Key, axis and pointer state, and when injected events become visible.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace {

using eng::Key;
using eng::Vec2;

// The input reference is initialised from the engine, and members are set up in the order they are
// declared, so the engine has to stay first.
struct InputWorld {
    eng::Engine engine;
    eng::Input& input = engine.service<eng::Input>();
    void frame() { engine.frame(1.0f / 60.0f); }
};

TEST(Input, AxesFromArrowsAndWasd) {
    struct Case {
        std::vector<Key> held;
        float horizontal, vertical;
    };
    // An axis is the right or up side minus the left or down side, where a side counts once
    // however many of its keys are held. D and Right together give 1, and A with Right gives 0.
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::D}, 1, 0},
        {{Key::Left}, -1, 0},
        {{Key::A}, -1, 0},
        {{Key::Up}, 0, 1},
        {{Key::W}, 0, 1},
        {{Key::Down}, 0, -1},
        {{Key::S}, 0, -1},
        {{Key::Left, Key::Right}, 0, 0},  // opposite keys cancel
        {{Key::A, Key::Right}, 0, 0},
        {{Key::W, Key::S}, 0, 0},
        {{Key::D, Key::Right}, 1, 0},  // both of one side still 1
        {{Key::D, Key::W}, 1, 1},      // no normalising of diagonals
        {{Key::A, Key::Down}, -1, -1},
        {{Key::Q, Key::E}, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so that no key stays held from the case before.
        InputWorld w;
        for (Key k : c.held) w.input.press(k);
        // Presses only wait in a queue until a frame takes them in; the axes would still read 0
        // without this call.
        w.frame();
        SCOPED_TRACE(::testing::Message() << "keys held: " << c.held.size());
        EXPECT_EQ(w.input.axis("Horizontal"), c.horizontal);
        EXPECT_EQ(w.input.axis("Vertical"), c.vertical);
        EXPECT_EQ(w.input.axis("Mouse X"), 0.0f);  // unknown axes read 0
    }
}

TEST(Input, InjectedKeysAreSeenFromTheNextFrame) {
    InputWorld w;
    w.input.press(Key::Space);
    EXPECT_FALSE(w.input.key(Key::Space));  // queued, not applied yet
    w.frame();
    EXPECT_TRUE(w.input.key(Key::Space));
    EXPECT_TRUE(w.input.keyDown(Key::Space));
    w.frame();
    EXPECT_TRUE(w.input.key(Key::Space));
    // The down edge lasts for one frame while the held state goes on, so code that acts on keyDown
    // runs once per press.
    EXPECT_FALSE(w.input.keyDown(Key::Space));
    w.input.press(Key::Space);  // a repeat of a held key changes nothing
    w.frame();
    EXPECT_FALSE(w.input.keyDown(Key::Space));
    w.input.release(Key::Space);
    w.frame();
    EXPECT_FALSE(w.input.key(Key::Space));
    // In the frame of the release the key is no longer held but shows its up edge, which is gone
    // one frame later.
    EXPECT_TRUE(w.input.keyUp(Key::Space));
    w.frame();
    EXPECT_FALSE(w.input.keyUp(Key::Space));

    // Pressed and released before one frame: both edges seen, not held.
    w.input.press(Key::E);
    w.input.release(Key::E);
    w.frame();
    EXPECT_TRUE(w.input.keyDown(Key::E));
    EXPECT_TRUE(w.input.keyUp(Key::E));
    EXPECT_FALSE(w.input.key(Key::E));
}

TEST(Input, PointerPressMoveRelease) {
    InputWorld w;
    w.input.pointerDown(1, Vec2(100, 50));
    w.frame();
    const eng::PointerState* p = w.input.pointer(1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->held);
    EXPECT_TRUE(p->down);
    EXPECT_EQ(p->pressPosition, Vec2(100, 50));
    ASSERT_EQ(w.input.frameEvents().size(), 1u);
    EXPECT_EQ(w.input.frameEvents()[0].type, eng::PointerEventType::Down);

    w.input.pointerMove(1, Vec2(110, 50));
    w.input.pointerMove(1, Vec2(120, 60));
    w.frame();
    // Looked up again after the frame instead of reusing the earlier pointer, since the stored
    // states may change or disappear when a frame runs.
    p = w.input.pointer(1);
    EXPECT_FALSE(p->down);
    EXPECT_EQ(p->position, Vec2(120, 60));
    // Measured from the position of the frame before, (100, 50), to the last move, (120, 60). The
    // move in between does not show here but is kept in frameEvents.
    EXPECT_EQ(p->delta, Vec2(20, 10));  // the whole movement of the frame
    EXPECT_EQ(w.input.frameEvents().size(), 2u);

    w.input.pointerUp(1, Vec2(125, 60));
    w.frame();
    p = w.input.pointer(1);
    ASSERT_NE(p, nullptr);  // still there in the frame of its release
    EXPECT_TRUE(p->up);
    EXPECT_FALSE(p->held);
    w.frame();
    EXPECT_EQ(w.input.pointer(1), nullptr);  // a finger is forgotten after that
    EXPECT_TRUE(w.input.frameEvents().empty());
}

TEST(Input, MouseKeepsItsPositionAndOddEventsAreHarmless) {
    InputWorld w;
    w.input.pointerMove(0, Vec2(5, 5));   // hover
    w.input.pointerUp(2, Vec2(1, 1));     // release of a pointer never pressed
    w.input.pointerDown(-1, Vec2(1, 1));  // invalid id
    w.frame();
    ASSERT_NE(w.input.pointer(0), nullptr);
    // The mouse, pointer 0, has a state without being pressed, so code must test held and not only
    // whether the pointer exists.
    EXPECT_FALSE(w.input.pointer(0)->held);
    EXPECT_EQ(w.input.pointer(2), nullptr);
    EXPECT_EQ(w.input.pointer(-1), nullptr);
    // The release of an unknown pointer and the press with a negative id leave no trace, neither a
    // state nor an event.
    ASSERT_EQ(w.input.frameEvents().size(), 1u);  // only the hover move

    w.input.pointerDown(0, Vec2(10, 10));
    w.input.pointerDown(0, Vec2(20, 10));  // pressed again while held: a move
    w.frame();
    ASSERT_EQ(w.input.frameEvents().size(), 2u);
    EXPECT_EQ(w.input.frameEvents()[1].type, eng::PointerEventType::Move);
    // The second press keeps the first press position, so a drag is still measured from where it
    // began.
    EXPECT_EQ(w.input.pointer(0)->pressPosition, Vec2(10, 10));
    w.input.pointerUp(0, Vec2(20, 10));
    w.frame();
    // The second frame is the one in which a finger would be forgotten. The mouse must outlast it,
    // with its last position.
    w.frame();
    ASSERT_NE(w.input.pointer(0), nullptr);  // the mouse stays
    EXPECT_EQ(w.input.pointer(0)->position, Vec2(20, 10));
}

TEST(Input, PointerLimitAndReleaseAll) {
    InputWorld w;
    // Two pointers more than the limit. The surplus ones are ignored and don't push out an earlier
    // finger, as the lookup of id kMaxPointers + 1 shows.
    for (int id = 1; id <= eng::Input::kMaxPointers + 2; ++id)
        w.input.pointerDown(id, Vec2(float(id), 0));
    w.input.press(Key::W);
    w.frame();
    int held = 0;
    for (auto& p : w.input.pointers()) held += p.held ? 1 : 0;
    EXPECT_EQ(held, eng::Input::kMaxPointers);
    EXPECT_EQ(w.input.pointer(eng::Input::kMaxPointers + 1), nullptr);

    // Lets go of keys and pointers together. The release is an ordinary one with its up edges, so
    // code waiting for the end of a press still gets it.
    w.input.releaseAll();
    w.frame();
    for (auto& p : w.input.pointers()) {
        EXPECT_FALSE(p.held);
        EXPECT_TRUE(p.up);
    }
    EXPECT_FALSE(w.input.key(Key::W));
    EXPECT_TRUE(w.input.keyUp(Key::W));
}

TEST(Input, KeyNamesRoundTrip) {
    for (size_t i = 0; i < eng::kKeyCount; ++i) {
        const Key k = Key(i);
        // Works only while names are unique: if two keys shared one, the second would come back as
        // the first. Recorded scripts store keys by name and depend on this.
        auto back = eng::keyFromName(eng::keyName(k));
        ASSERT_TRUE(back.has_value()) << eng::keyName(k);
        EXPECT_EQ(*back, k);
    }
    // Reading is more lenient than writing: letter case is ignored, "Shift" means the left one and
    // a bare digit is the key in the digit row. Unknown and empty names give no value instead of a
    // default key.
    EXPECT_EQ(eng::keyFromName("space"), Key::Space);
    EXPECT_EQ(eng::keyFromName("Shift"), Key::LeftShift);
    EXPECT_EQ(eng::keyFromName("f12"), Key::F12);
    EXPECT_EQ(eng::keyFromName("7"), Key::Digit7);
    EXPECT_FALSE(eng::keyFromName("Spcae").has_value());
    EXPECT_FALSE(eng::keyFromName("").has_value());
}

}  // namespace
