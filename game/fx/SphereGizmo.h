#pragma once
// SphereGizmo: marks its object's position with a solid sphere in the debug
// overlay's scene view. One switch, Enabled, shows or hides every marker at once
// (a checkbox of the overlay).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace game {

class SphereGizmo : public eng::Component {
    WS_COMPONENT(SphereGizmo)
public:
    float size = 0.1f;  // radius
    eng::Color color{1.0f, 0.0f, 0.0f, 1.0f};

    // The switch shared by every sphere marker of the run; on at first.
    bool& Enabled() const;

    void onDrawGizmos(eng::Gizmos& g) override;
};

}  // namespace game
