/*
 * Turns a list of points into world-space line segments, either joined end to end or taken in
 * pairs, and registers the component with RenderRegistry while it is enabled. Segments are
 * appended to the caller's list, which is not cleared first.
 */
#include "engine/graphics/LineRenderer.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/RenderRegistry.h"

namespace eng {

void LineRenderer::describe(TypeBuilder<LineRenderer>& b) {
    b.field("points", &LineRenderer::points)
        .field("strip", &LineRenderer::strip)
        .field("loop", &LineRenderer::loop)
        .field("width", &LineRenderer::width, eng::above(0, 10000))
        .field("color", &LineRenderer::color, eng::colourRule())
        .field("worldSpace", &LineRenderer::worldSpace)
        .field("visible", &LineRenderer::visible);
}
WS_COMPONENT_IMPL(LineRenderer)

void LineRenderer::segments(std::vector<std::pair<Vec3, Vec3>>& out) const {
    const Mat4 m = worldSpace ? Mat4(1.0f) : object().localToWorld();
    auto at = [&](size_t i) { return Vec3(m * Vec4(points[i], 1.0f)); };
    if (strip) {
        for (size_t i = 0; i + 1 < points.size(); ++i) out.emplace_back(at(i), at(i + 1));
        // Two points are left open, since closing them would repeat the same segment backwards.
        if (loop && points.size() > 2) out.emplace_back(at(points.size() - 1), at(0));
    } else {
        // Points pair up as 0-1, 2-3 and so on; with five points the last is left out. Loop has no
        // effect here.
        for (size_t i = 0; i + 1 < points.size(); i += 2) out.emplace_back(at(i), at(i + 1));
    }
}

void LineRenderer::onEnable() {
    scene().system<RenderRegistry>().add(this);
}

void LineRenderer::onDisable() {
    if (auto* r = scene().findSystem<RenderRegistry>()) r->remove(this);
}

}  // namespace eng
