#pragma once
// Spinner: turns its object about one of its own axes at a steady pace, every
// frame, by game time. For things that catch the eye while they wait (a coin).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Spinner : public Component {
    WS_COMPONENT(Spinner)
public:
    Vec3 axis{0.0f, 1.0f, 0.0f};  // the object's own axis
    float degreesPerSecond = 90.0f;

    void onFrame() override;
};

}  // namespace eng
