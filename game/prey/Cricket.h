#pragma once
// Cricket: walks from waypoint to waypoint on the ground and pauses at each.
#include "game/prey/WalkingBug.h"

namespace game {

class Cricket : public WalkingBug {
    WS_COMPONENT(Cricket)
};

}  // namespace game
