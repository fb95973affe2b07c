#include "game/player/KeyboardSteer.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "game/core/Gameplay.h"
#include "game/player/Joystick.h"

namespace game {

namespace {
constexpr eng::Key kSteerKeys[] = {eng::Key::Left, eng::Key::Right, eng::Key::Up, eng::Key::Down,
                                   eng::Key::A,    eng::Key::D,     eng::Key::W,  eng::Key::S};
}  // namespace

void KeyboardSteer::describe(eng::TypeBuilder<KeyboardSteer>& b) {
    b.field("joystick", &KeyboardSteer::joystick);
}

WS_COMPONENT_IMPL(KeyboardSteer)

void KeyboardSteer::onFrame() {
    // The stick owns the spider while it drags; the keys pick up again afterwards.
    if (const Joystick* j = joystick.get(); j && j->dragging()) {
        steering_ = false;
        return;
    }
    const eng::Input& input = engine().service<eng::Input>();
    bool held = false;
    for (eng::Key k : kSteerKeys) held = held || input.key(k);
    // While the overlay's free camera is shown the keys fly it, not the spider.
    if (held && scene().findWithTag(kFreeCameraTag)) held = false;

    if (held) {
        const eng::Vec3 dir =
            eng::normalizeOrZero(eng::Vec3(input.axis("Horizontal"), 0.0f, input.axis("Vertical")));
        // Opposite keys cancel: no direction, so no speed either.
        const float speed = dir == eng::Vec3(0.0f) ? 0.0f : 1.0f;
        steering_ = true;
        Gameplay::I().OnMoveSuccess(dir, speed);
    } else if (steering_) {
        steering_ = false;
        Gameplay::I().OnStopMoveSuccess();
    }
}

void KeyboardSteer::onDisable() {
    if (!steering_) return;
    steering_ = false;
    // Not while the level is being torn down: nobody is left to stop.
    if (!destroyed() && Gameplay::i) Gameplay::i->OnStopMoveSuccess();
}

}  // namespace game
