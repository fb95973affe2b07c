#include "game/player/Joystick.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/core/Gameplay.h"

namespace game {

void Joystick::describe(eng::TypeBuilder<Joystick>& b) {
    b.field("joy", &Joystick::joy);
    b.field("pad", &Joystick::pad);
}

WS_COMPONENT_IMPL(Joystick)

float Joystick::radius() const {
    return 0.25f * joy->width();
}

void Joystick::onFirstFrame() {
    joy->object().setActive(false);
}

void Joystick::onBeginDrag(const eng::PointerEvent& e) {
    // One finger steers at a time; a second touch on the area does nothing.
    if (dragging_) return;
    eng::Object& base = joy->object();
    eng::Object& knob = pad->object();
    dragging_ = true;
    pointerId_ = e.pointerId;
    base.setActive(true);
    base.setPosition(eng::Vec3(e.position.x, e.position.y, 0.0f));
    knob.setLocalPosition(eng::Vec3(0.0f));
    speed = 0;
}

void Joystick::onDrag(const eng::PointerEvent& e) {
    // Only the finger whose drag began the stick moves it; a finger that touched
    // while another steered stays ignored to its end, even after the first lifts.
    if (!dragging_ || e.pointerId != pointerId_) return;
    eng::Object& base = joy->object();
    eng::Object& knob = pad->object();
    // Everything is measured in the base's own units (screen pixels at a UI scale of
    // 1), so the knob stays under the finger at any scale.
    const eng::Vec3 local = base.inverseTransformPoint(eng::Vec3(e.position.x, e.position.y, 0.0f));
    eng::Vec2 offset(local.x, local.y);
    const float r = radius();
    if (offset.x * offset.x + offset.y * offset.y > r * r)
        offset = eng::normalizeOrZero(offset) * std::max(r, 0.0f);
    knob.setLocalPosition(eng::Vec3(offset.x, offset.y, 0.0f));

    // Screen right is world +x, screen up is world +z.
    dir = eng::normalizeOrZero(eng::Vec3(offset.x, 0.0f, offset.y));
    // A base without width gives no travel and no speed.
    speed = r > 0 ? std::clamp(glm::length(offset) / r, 0.0f, 1.0f) : 0.0f;
    Gameplay::I().OnMoveSuccess(dir, speed);
}

void Joystick::onEndDrag(const eng::PointerEvent& e) {
    // Only the finger that owns the stick releases it.
    if (!dragging_ || e.pointerId != pointerId_) return;
    dragging_ = false;
    pointerId_ = -1;
    joy->object().setActive(false);
    pad->object().setLocalPosition(eng::Vec3(0.0f));
    dir = eng::Vec3(0.0f);
    speed = 0;
    Gameplay::I().OnStopMoveSuccess();
}

}  // namespace game
