#pragma once
// Keyboard, pointer and touch state of one engine, and the screen size.
//
// Everything that produces input — the window layer, input scripts, tests —
// calls the same injection operations (press, release, pointerDown, ...). They
// are queued and applied together at the start of the next frame (the service's
// beginFrame, after the clocks advance), so every step of a frame sees one
// consistent state. Events injected during a frame are seen in the next one.
//
// Screen positions are pixels with the origin at the bottom-left corner and y
// up; the window layer converts from the window's top-left origin.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

enum class Key : uint8_t {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Left, Right, Up, Down,
    Space, Escape, Enter, Tab, Backspace,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
    Count
};
inline constexpr size_t kKeyCount = size_t(Key::Count);

// Names used by input scripts: "A".."Z", "0".."9", "Left", "Right", "Up", "Down",
// "Space", "Escape", "Enter", "Tab", "Backspace", "LeftShift", "RightShift",
// "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "F1".."F12".
const char* keyName(Key k);
// Case-insensitive; also accepts "Shift", "Ctrl", "Alt" (the left key), "Esc" and "Return".
std::optional<Key> keyFromName(std::string_view name);

// Size of the drawing area in pixels. Headless runs keep the default; the
// window layer sets the real size (and again on every resize).
class Screen : public EngineService {
public:
    explicit Screen(Engine&) {}
    int width = 1280;
    int height = 720;
    // Pixels per density-independent pixel (1/160 inch). The window layer sets it
    // from the drawable-to-window ratio: one window point counts as one dp, as
    // desktop and phone systems lay out their own controls.
    float pixelsPerDp = 1.0f;
    void setSize(int w, int h) {
        width = w;
        height = h;
    }
    Vec2 size() const { return Vec2(float(width), float(height)); }
};

// One pointer (the mouse or a finger). The mouse is id 0; the window layer gives
// each finger its own id from 1 up.
struct PointerState {
    int id = 0;
    Vec2 position{0.0f};       // screen pixels, bottom-left origin
    Vec2 delta{0.0f};          // movement during this frame
    Vec2 pressPosition{0.0f};  // where the current (or last) press began
    bool held = false;
    bool down = false;  // pressed during this frame
    bool up = false;    // released during this frame
};

enum class PointerEventType : uint8_t { Down, Move, Up };

// A pointer change applied this frame, in the order it happened.
struct PointerInput {
    PointerEventType type = PointerEventType::Move;
    int id = 0;
    Vec2 position{0.0f};
};

// One key or pointer change, as the window layer and input scripts produce it.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    Kind kind = Kind::PointerMove;
    int pointer = 0;
    Vec2 position{0.0f};
    Key key = Key::A;
};

// Hands `e` to anything with Input's injection operations: Input itself, or the
// InputRecorder that records it and passes it on.
template <class Sink>
void deliverInput(const InputEvent& e, Sink& sink) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown:
            sink.pointerDown(e.pointer, e.position);
            break;
        case Kind::PointerMove:
            sink.pointerMove(e.pointer, e.position);
            break;
        case Kind::PointerUp:
            sink.pointerUp(e.pointer, e.position);
            break;
        case Kind::KeyDown:
            sink.press(e.key);
            break;
        case Kind::KeyUp:
            sink.release(e.key);
            break;
    }
}

class Input;

// Something that feeds Input at the start of every frame (an input script). Its
// events are applied in the same frame. Sources live as long as the engine.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void pump(Input& input) = 0;
};

class Input : public EngineService {
public:
    // Pointers held at once; presses of further pointers are ignored.
    static constexpr int kMaxPointers = 10;

    explicit Input(Engine& engine);

    // ---- injection (queued until the next frame starts) ----
    void press(Key k);
    void release(Key k);
    // Negative ids are ignored. A press of a pointer already held counts as a move;
    // a release of a pointer not held is ignored.
    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    // Releases every held key and pointer (the window lost focus).
    void releaseAll();

    // ---- state of the current frame ----
    bool key(Key k) const { return keys_[size_t(k)].held; }
    bool keyDown(Key k) const { return keys_[size_t(k)].down; }
    bool keyUp(Key k) const { return keys_[size_t(k)].up; }
    // "Horizontal": right/D positive, left/A negative; "Vertical": up/W positive,
    // down/S negative. Each -1, 0 or 1 (opposite keys cancel), no smoothing.
    // Any other name reads 0.
    float axis(std::string_view name) const;

    // The pointer with this id, or nullptr. A pointer that is not held is
    // forgotten at the next frame, except the mouse (id 0), which keeps its position.
    const PointerState* pointer(int id) const;
    const std::vector<PointerState>& pointers() const { return pointers_; }
    // The pointer changes applied this frame; the UI dispatches them in frame step 1.
    const std::vector<PointerInput>& frameEvents() const { return frameEvents_; }

    void addSource(InputSource* source);
    void beginFrame() override;

private:
    enum class Op : uint8_t { Press, Release, Down, Move, Up, ReleaseAll };
    struct Queued {
        Op op;
        Key key;
        int id;
        Vec2 position;
    };
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    void apply(const Queued& q);
    PointerState* find(int id);

    std::vector<InputSource*> sources_;
    std::vector<Queued> queue_;
    std::vector<Queued> applying_;
    std::array<KeyState, kKeyCount> keys_{};
    std::vector<PointerState> pointers_;
    std::vector<PointerInput> frameEvents_;
};

}  // namespace eng
