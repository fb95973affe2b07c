#pragma once
// PunchScale: a springy bounce of its object's scale, played by name ("Play") from
// a button, an animation event or code. Each play starts from the scale the object
// had when it was made, so plays that come quickly one after another never leave
// it bigger or smaller.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PunchScale : public Component {
    WS_COMPONENT(PunchScale)
public:
    Vec3 amount{0.15f, 0.25f, 0.15f};  // the peak, as a fraction of the rest scale
    float duration = 0.35f;            // seconds

    void Play();

    void onCreate() override;

private:
    Vec3 rest_{1.0f};
    uint32_t tween_ = 0;
};

}  // namespace eng
