#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// A capsule along `direction`; `height` is the whole length, caps included (never
// less than the diameter). The radius scales with the larger of the other two axes.
class CapsuleCollider : public Collider {
    WS_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    ShapeAxis direction = ShapeAxis::Y;
    ShapeDesc shapeDesc() const override;
    bool shapeMatches(const ShapeDesc& d) const override {
        return d.radius == radius && d.height == height && d.axis == direction;
    }
};

}  // namespace eng
