#pragma once
// DestroyAfter: destroys its object once `seconds` of game time have passed since
// it was added (effect copies, debris). It is checked in the frame step, so the
// object goes at the end of the first frame at which the time is up.
#include "engine/core/Component.h"

namespace eng {

class Object;

class DestroyAfter : public Component {
    WS_COMPONENT(DestroyAfter)
public:
    float seconds = 1.0f;

    // Game time since the component was added.
    float elapsed() const;
    void onCreate() override;
    void onFrame() override;

private:
    double start_ = 0.0;
};

// Marks `obj` to be destroyed `seconds` from now (game time). A second call on the
// same object changes the delay, still counted from the first call.
void destroyAfter(Object& obj, float seconds);

}  // namespace eng
