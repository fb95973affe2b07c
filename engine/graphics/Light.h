#pragma once
// The sun: a directional light shining along its object's forward axis, plus
// the scene's ambient light (sky from above, ground bounce from below).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Light : public Component {
    WS_COMPONENT(Light)
public:
    Color color{1.0f, 0.95f, 0.85f, 1.0f};
    float intensity = 0.85f;
    Color ambient{0.44f, 0.48f, 0.58f, 1.0f};     // light from the sky side
    Color groundColor{0.3f, 0.27f, 0.22f, 1.0f};  // light bounced from below
    float rim = 0.2f;                             // soft edge light that rounds shapes

    // The direction the light travels (unit length).
    Vec3 direction() const;

    void onEnable() override;
    void onDisable() override;
    bool readsPlacementOnlyToDraw() const override { return true; }
};

}  // namespace eng
