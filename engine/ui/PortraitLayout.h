#pragma once
// A second placement for a UI element, used while its canvas is taller than wide
// (a phone held upright). The element's RectTransform keeps the landscape
// placement; on a portrait canvas the layout places it with these values
// instead, and goes back to its own when the canvas turns wide again.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

class RectTransform;

class PortraitLayout : public Component {
    WS_COMPONENT(PortraitLayout)
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    // 0 on an axis keeps the element's landscape size on that axis.
    Vec2 size{0.0f};

    // Puts the portrait or the landscape values into the element's RectTransform
    // when the orientation differs from the last call; true if it switched.
    bool apply(RectTransform& rect, bool portrait);

private:
    bool portrait_ = false;
    Vec2 landAnchor_{0.0f}, landPivot_{0.0f}, landPosition_{0.0f}, landSize_{0.0f};
};

}  // namespace eng
