/*
 * Ties each mesh component to its scene's RenderRegistry while enabled and turns its fields into
 * the two things drawing needs: a MeshShape that picks the geometry and a radius for the blob
 * shadow. The description table gives the fields their names and limits.
 */
#include "engine/graphics/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/RenderRegistry.h"

namespace eng {

const std::vector<std::pair<const char*, MeshKind>>& EnumNames<MeshKind>::get() {
    static const std::vector<std::pair<const char*, MeshKind>> names = {
        {"sphere", MeshKind::Sphere}, {"capsule", MeshKind::Capsule},
        {"box", MeshKind::Box},       {"cylinder", MeshKind::Cylinder},
        {"cone", MeshKind::Cone},     {"torus", MeshKind::Torus},
        {"disc", MeshKind::Disc}};
    return names;
}

// shadowRadius may be 0, unlike the sizes above it, because 0 selects the automatic radius.
void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) {
    b.caption("Shape")
        .field("mesh", &MeshRenderer::mesh)
        .field("radius", &MeshRenderer::radius, eng::above(0, 10000))
        .field("height", &MeshRenderer::height, eng::above(0, 10000))
        .field("tube", &MeshRenderer::tube, eng::above(0, 10000))
        .field("size", &MeshRenderer::size, eng::above(0, 10000))
        .field("segments", &MeshRenderer::segments, eng::inRange(3, 64))
        .field("smooth", &MeshRenderer::smooth)
        .caption("Look")
        .field("color", &MeshRenderer::color, eng::colourRule())
        .field("emission", &MeshRenderer::emission, eng::inRange(0, 1))
        .field("castShadow", &MeshRenderer::castShadow)
        .field("shadowRadius", &MeshRenderer::shadowRadius, eng::inRange(0, 10000))
        .field("visible", &MeshRenderer::visible);
}
WS_COMPONENT_IMPL(MeshRenderer)

MeshShape MeshRenderer::shape() const {
    // Only fields that change vertices are copied, so renderers that differ just in colour or
    // shadow compare equal and share one mesh.
    MeshShape s;
    s.kind = mesh;
    s.radius = radius;
    s.height = height;
    s.tube = tube;
    s.size = size;
    s.segments = segments;
    s.smooth = smooth;
    return s;
}

float MeshRenderer::worldShadowRadius() const {
    // An explicit radius is already in world units and is not scaled.
    if (shadowRadius > 0) return shadowRadius;
    // The absolute value keeps mirrored objects positive. Radius 0.5 at scale (2, 1, 3) gives half
    // extents (1, 0.5, 1.5), so 1.5; height is ignored.
    const Vec3 half = meshHalfExtents(shape()) * glm::abs(object().lossyScale());
    return std::max(half.x, half.z);
}

void MeshRenderer::onEnable() {
    scene().system<RenderRegistry>().add(this);
}

void MeshRenderer::onDisable() {
    if (auto* r = scene().findSystem<RenderRegistry>()) r->remove(this);
}

}  // namespace eng
