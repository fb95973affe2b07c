/*
 * Converts SDL events into engine input in two stages: translate filters an event and rescales its
 * position to drawable pixels with y pointing up, and apply delivers the result to Input.
 * translate also keeps the held state, mouseHeld_ and fingers_, and uses it to drop unmatched
 * presses and releases. Events must therefore be passed in the order they arrive and once each,
 * whether through feed or through translate directly.
 */
#include "engine/platform/SdlInput.h"

#include <algorithm>

namespace eng {

// Scales each axis by its own ratio of drawable to window size. With an 800x600 window and a
// 1600x1200 drawable, (100, 50) becomes (200, 100). An axis whose window size is zero keeps a
// ratio of 1, which avoids dividing by zero.
Vec2 windowToDrawable(Vec2 p, const ScreenMetrics& m) {
    const float sx = m.windowWidth > 0 ? float(m.drawableWidth) / float(m.windowWidth) : 1.0f;
    const float sy = m.windowHeight > 0 ? float(m.drawableHeight) / float(m.windowHeight) : 1.0f;
    return {p.x * sx, p.y * sy};
}

// Scales first and flips second, because the flip needs the height in drawable pixels. In the
// 1600x1200 case above, (100, 50) ends at (200, 1100).
Vec2 windowToScreen(Vec2 p, const ScreenMetrics& m) {
    const Vec2 d = windowToDrawable(p, m);
    return {d.x, float(m.drawableHeight) - d.y};
}

Vec2 touchToScreen(Vec2 f, const ScreenMetrics& m) {
    return {f.x * float(m.drawableWidth), (1.0f - f.y) * float(m.drawableHeight)};
}

// The three range tests need the letters, digits and function keys in Key to be consecutive and in
// SDL's order: SDLK_c lies 2 past SDLK_a, so it gives Key::A + 2.
std::optional<Key> keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + int(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Digit0) + int(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + int(k - SDLK_F1));
    switch (k) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return std::nullopt;
    }
}

// Finger ids start at 1, so -1 cannot be mistaken for a held finger.
int SdlInputTranslator::fingerPointer(SDL_FingerID finger) const {
    for (auto& [f, id] : fingers_)
        if (f == finger) return id;
    return -1;
}

std::optional<InputEvent> SdlInputTranslator::translate(const SDL_Event& e,
                                                        const ScreenMetrics& m) {
    using Kind = InputEvent::Kind;
    InputEvent out;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return std::nullopt;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The same test drops a second press with no release between.
            if (down == mouseHeld_) return std::nullopt;  // a release we never saw pressed
            mouseHeld_ = down;
            out.kind = down ? Kind::PointerDown : Kind::PointerUp;
            out.pointer = 0;
            out.position = windowToScreen({float(e.button.x), float(e.button.y)}, m);
            return out;
        }
        case SDL_MOUSEMOTION:
            // Motion passes whether or not the button is held, so pointer 0 also reports hovering.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.kind = Kind::PointerMove;
            out.pointer = 0;
            out.position = windowToScreen({float(e.motion.x), float(e.motion.y)}, m);
            return out;
        case SDL_FINGERDOWN: {
            if (fingerPointer(e.tfinger.fingerId) >= 0) return std::nullopt;
            // With ids 1 and 3 held, the search stops at 2, so a lifted finger's id is reused.
            int id = 1;
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [id](auto& f) { return f.second == id; }))
                ++id;
            // A finger beyond the limit is not stored, so its later motion and release find no id
            // and are dropped as well.
            if (id > Input::kMaxPointers) return std::nullopt;
            fingers_.emplace_back(e.tfinger.fingerId, id);
            out.kind = Kind::PointerDown;
            out.pointer = id;
            out.position = touchToScreen({e.tfinger.x, e.tfinger.y}, m);
            return out;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = fingerPointer(e.tfinger.fingerId);
            if (id < 0) return std::nullopt;
            out.kind = e.type == SDL_FINGERUP ? Kind::PointerUp : Kind::PointerMove;
            out.pointer = id;
            out.position = touchToScreen({e.tfinger.x, e.tfinger.y}, m);
            // The finger is forgotten after its id was copied to the event, which frees that id
            // for the next touch.
            if (e.type == SDL_FINGERUP)
                fingers_.erase(
                    std::remove_if(fingers_.begin(), fingers_.end(),
                                   [&](auto& f) { return f.first == e.tfinger.fingerId; }),
                    fingers_.end());
            return out;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return std::nullopt;
            auto k = keyFromSdl(e.key.keysym.sym);
            if (!k) return std::nullopt;
            out.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            out.key = *k;
            return out;
        }
        default:
            return std::nullopt;
    }
}

void SdlInputTranslator::apply(const InputEvent& e, Input& input) {
    deliverInput(e, input);
}

bool SdlInputTranslator::feed(const SDL_Event& e, const ScreenMetrics& m, Input& input) {
    auto ev = translate(e, m);
    if (!ev) return false;
    apply(*ev, input);
    return true;
}

// Emits no releases. After it, the release of a button that is still down is ignored, and so are
// moves of fingers that were on the screen, until a new press.
void SdlInputTranslator::reset() {
    mouseHeld_ = false;
    fingers_.clear();
}

}  // namespace eng
