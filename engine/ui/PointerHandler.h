#pragma once
// Pointer events that the UI system delivers to components of UI elements.
#include "engine/core/Math.h"

namespace eng {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.0f};       // screen pixels, bottom-left origin, y up
    Vec2 delta{0.0f};          // movement since the last event of this pointer
    Vec2 pressPosition{0.0f};  // where the press began
};

// Groups of events a handler takes. A group it does not take passes on to the
// components of its parent elements.
enum PointerEventGroup : unsigned {
    kPointerPress = 1u << 0,  // onPointerDown, onPointerUp
    kPointerClick = 1u << 1,  // onPointerClick
    kPointerDrag = 1u << 2,   // onBeginDrag, onDrag, onEndDrag
    kPointerAll = kPointerPress | kPointerClick | kPointerDrag,
};

// Inherit besides eng::Component. Routing (UiSystem): on a press, the element
// under the pointer is the topmost shown raycast target; each group goes to the
// first live component, on that element or up its parents, that takes the group.
// - onPointerDown at the press, then onBeginDrag at once, with the press position.
// - onDrag on every later movement while held; onEndDrag at the release. The
//   component that got onBeginDrag gets every drag event of that pointer, also
//   when the pointer has left it. If a component the press found is hidden,
//   disabled or destroyed before the release, the press is over: at the start of
//   the next frame the drag taker gets onEndDrag (unless destroyed), and nothing
//   more of that press is delivered (no up, no click).
// - onPointerUp at the release, to the component that got onPointerDown.
// - onPointerClick after onPointerUp when the release is over an element whose
//   click taker is the same component that the press found.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual unsigned pointerEvents() const { return kPointerAll; }
    virtual void onPointerDown(const PointerEvent& e) {}
    virtual void onPointerUp(const PointerEvent& e) {}
    virtual void onPointerClick(const PointerEvent& e) {}
    virtual void onBeginDrag(const PointerEvent& e) {}
    virtual void onDrag(const PointerEvent& e) {}
    virtual void onEndDrag(const PointerEvent& e) {}
};

}  // namespace eng
