#pragma once
// Joystick: the floating on-screen stick. It sits on the UI element of the
// joystick's area: touching the area shows the base under the finger, dragging
// moves the knob, and every movement becomes a ground-plane direction and a
// speed from 0 to 1, raised as Gameplay's OnMove; releasing raises OnStopMove.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace game {

class Joystick : public eng::Component, public eng::PointerHandler {
    WS_COMPONENT(Joystick)
public:
    // The base: shown only while a drag lasts; its width sets the knob's travel.
    eng::Ref<eng::RectTransform> joy;
    // The knob, a child of the base: its local position is its offset from the centre.
    eng::Ref<eng::RectTransform> pad;

    eng::Vec3 dir{0.0f};  // the last direction raised; zero when idle
    float speed = 0;      // the last speed raised; 0 when idle

    // The knob's travel: a quarter of the base's width, in the base's own units.
    float radius() const;
    bool dragging() const { return dragging_; }

    void onFirstFrame() override;
    unsigned pointerEvents() const override { return eng::kPointerDrag; }
    void onBeginDrag(const eng::PointerEvent& e) override;
    void onDrag(const eng::PointerEvent& e) override;
    void onEndDrag(const eng::PointerEvent& e) override;

private:
    bool dragging_ = false;
    int pointerId_ = -1;  // the finger that owns the stick; others are ignored
};

}  // namespace game
