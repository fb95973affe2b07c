#pragma once
// Ladybug: walks from waypoint to waypoint on the ground and pauses at each.
#include "game/prey/WalkingBug.h"

namespace game {

class Ladybug : public WalkingBug {
    WS_COMPONENT(Ladybug)
};

}  // namespace game
