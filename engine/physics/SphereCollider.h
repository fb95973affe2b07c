#pragma once
#include "engine/physics/Collider.h"

namespace eng {

// Scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
    WS_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ShapeDesc shapeDesc() const override;
    bool shapeMatches(const ShapeDesc& d) const override { return d.radius == radius; }
};

}  // namespace eng
