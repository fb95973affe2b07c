#pragma once
// Bouncing: pulses its object between two uniform sizes, on real time, once
// Animation has been called (the level binds it, usually at the start) and until
// CancelLeans stops it where it is.
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace game {

class Bouncing : public eng::Component {
    WS_COMPONENT(Bouncing)
public:
    float speed = 0;   // seconds of each half-swing
    float scale1 = 0;  // size reached by Animation
    float scale2 = 0;  // size reached by Loop

    // Swings to scale1, then calls Loop.
    void Animation();
    // Swings to scale2, then calls Animation.
    void Loop();
    // Stops every tween of this object (other components' included): the pulse
    // freezes at the size it has reached.
    void CancelLeans();
};

}  // namespace game
