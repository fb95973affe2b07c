#pragma once
// A set of lines with a width in world units (webs, threads). Drawn as flat
// ribbons that turn to face the camera.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class LineRenderer : public Component {
    WS_COMPONENT(LineRenderer)
public:
    std::vector<Vec3> points;
    // true: one line through all points; false: points taken in pairs.
    bool strip = true;
    bool loop = false;  // a strip that closes back to its first point
    float width = 0.03f;
    Color color{1.0f};
    // false: points are in the object's own space and move with it.
    bool worldSpace = false;
    bool visible = true;

    // The segments to draw, in world space.
    void segments(std::vector<std::pair<Vec3, Vec3>>& out) const;

    void onEnable() override;
    void onDisable() override;
    bool readsPlacementOnlyToDraw() const override { return true; }
};

}  // namespace eng
