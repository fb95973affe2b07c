#pragma once
// WorldSpace: an object that belongs to a model but must not move with it, such
// as the IK targets of planted feet. At creation it leaves its parent, keeping its
// world placement, and becomes a top-level object; it is destroyed along with the
// object it was taken from.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {

class WorldSpace : public Component {
    WS_COMPONENT(WorldSpace)
public:
    // The former parent, or empty if the object was top-level to begin with.
    const Ref<Object>& detachedFrom() const { return from_; }

    void onCreate() override;
    void onFrame() override;

private:
    Ref<Object> from_;
    bool hadParent_ = false;
};

}  // namespace eng
