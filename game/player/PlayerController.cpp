/*
 * Moves and turns its own object straight from the input each frame, scaled by frame time so the
 * pace does not depend on the frame rate.
 */
#include "game/player/PlayerController.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"

namespace game {

void PlayerController::describe(eng::TypeBuilder<PlayerController>&) {}

WS_COMPONENT_IMPL(PlayerController)

void PlayerController::onFrame() {
    const eng::Input& input = engine().service<eng::Input>();
    const float t = deltaTime();
    eng::Object& o = object();
    o.translateLocal(eng::Vec3(0, 0, 1) * (input.axis("Vertical") * MoveSpeed() * t));
    o.translateLocal(eng::Vec3(1, 0, 0) * (input.axis("Horizontal") * MoveSpeed() * t));
    // Two separate checks, so holding Q and E together turns by equal and opposite angles.
    if (input.key(eng::Key::Q)) o.rotateLocal(eng::Vec3(0, 1, 0), -RotSpeed() * t);
    if (input.key(eng::Key::E)) o.rotateLocal(eng::Vec3(0, 1, 0), RotSpeed() * t);
}

}  // namespace game
