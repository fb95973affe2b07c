#pragma once
// Turns SDL events into Input injections. Pure: it needs no window, so tests
// feed it hand-made events.
//
// SDL reports the mouse in window points from the top-left and touches as
// fractions 0..1 of the window; Input wants drawable pixels from the
// bottom-left. The mouse is pointer 0; each finger gets the lowest free id
// from 1. Touches also arrive as fake mouse events (which == SDL_TOUCH_MOUSEID);
// those are dropped so a finger is never counted twice.
#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace eng {

struct ScreenMetrics {
    int windowWidth = 0, windowHeight = 0;      // points
    int drawableWidth = 0, drawableHeight = 0;  // pixels (larger on high-DPI)
};

// Drawable pixels per density-independent pixel: one window point is one dp.
inline float pixelsPerDp(const ScreenMetrics& m) {
    return m.windowHeight > 0 && m.drawableHeight > 0
               ? float(m.drawableHeight) / float(m.windowHeight)
               : 1.0f;
}

// Window point (top-left origin) to drawable pixel (bottom-left origin).
Vec2 windowToScreen(Vec2 point, const ScreenMetrics& m);
// Window point to drawable pixel, both from the top-left (what ImGui wants).
Vec2 windowToDrawable(Vec2 point, const ScreenMetrics& m);
// Touch fraction of the window (top-left origin) to drawable pixel.
Vec2 touchToScreen(Vec2 fraction, const ScreenMetrics& m);

std::optional<Key> keyFromSdl(SDL_Keycode key);

class SdlInputTranslator {
public:
    // The input an SDL event stands for, or nothing (not input, a fake mouse
    // event from a touch, a key repeat, an unknown key or finger).
    std::optional<InputEvent> translate(const SDL_Event& e, const ScreenMetrics& m);
    static void apply(const InputEvent& e, Input& input);
    // Translates and applies; true when the event was input.
    bool feed(const SDL_Event& e, const ScreenMetrics& m, Input& input);
    // Forgets held fingers and the mouse button (focus lost; Input.releaseAll()).
    void reset();

    bool mouseHeld() const { return mouseHeld_; }
    size_t fingersHeld() const { return fingers_.size(); }

private:
    int fingerPointer(SDL_FingerID finger) const;
    bool mouseHeld_ = false;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
};

}  // namespace eng
