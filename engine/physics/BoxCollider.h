#pragma once
#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
    WS_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};  // full size in the object's own axes, before scale
    ShapeDesc shapeDesc() const override;
    bool shapeMatches(const ShapeDesc& d) const override { return d.size == size; }
};

}  // namespace eng
