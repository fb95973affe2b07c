#pragma once
// Follow: makes its object trail another one at a fixed pace, with a small dead
// zone so that it rests once it is close enough.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace game {

class Follow : public eng::Component {
    WS_COMPONENT(Follow)
public:
    static constexpr float kDeadZone = 0.5f;

    eng::Ref<eng::Object> follow;  // the object to trail
    float speed = 0;               // units per second

    // After every frame's updates, so the target has already moved.
    void onAfterFrame() override;
};

}  // namespace game
