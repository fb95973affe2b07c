#pragma once
// PlayerController: a keyboard mover for a free-flying object (the debug camera).
// Arrows/WASD move it along its own axes, Q and E turn it about its vertical axis.
// It talks to nothing but its own transform.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

class PlayerController : public eng::Component {
    WS_COMPONENT(PlayerController)
public:
    float MoveSpeed() const { return moveSpeed_; }  // units per second
    float RotSpeed() const { return rotSpeed_; }    // degrees per second

    void onFrame() override;

private:
    float moveSpeed_ = 3.8f;
    float rotSpeed_ = 65.0f;
};

}  // namespace game
