#pragma once
// KeyboardSteer: for people at a keyboard. Arrow keys and WASD steer the spider
// through the same path as the stick: while any of them is held it raises OnMove
// every frame with the direction from the Horizontal / Vertical axes (screen
// right +x, up +z) at full speed; releasing the last one raises OnStopMove once.
// It stays quiet while the joystick is dragging, while its object is hidden, and
// while the debug overlay's free camera (tag "DebugCamera") is shown.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/graphics/Camera.h"

namespace game {

class Joystick;

inline constexpr const char* kFreeCameraTag = eng::kFreeCameraTag;

class KeyboardSteer : public eng::Component {
    WS_COMPONENT(KeyboardSteer)
public:
    // The on-screen stick, which wins while it is dragging. May be left empty.
    eng::Ref<Joystick> joystick;

    bool steering() const { return steering_; }

    void onFrame() override;
    // Hiding the steer while it steers (the controls vanish at game over) stops the spider.
    void onDisable() override;

private:
    bool steering_ = false;
};

}  // namespace game
