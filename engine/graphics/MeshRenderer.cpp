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

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) {
    b.caption("Shape")
        .field("mesh", &MeshRenderer::mesh)
        .field("radius", &MeshRenderer::radius)
        .field("height", &MeshRenderer::height)
        .field("tube", &MeshRenderer::tube)
        .field("size", &MeshRenderer::size)
        .field("segments", &MeshRenderer::segments)
        .field("smooth", &MeshRenderer::smooth)
        .caption("Look")
        .field("color", &MeshRenderer::color)
        .field("emission", &MeshRenderer::emission)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("shadowRadius", &MeshRenderer::shadowRadius)
        .field("visible", &MeshRenderer::visible);
}
WS_COMPONENT_IMPL(MeshRenderer)

MeshShape MeshRenderer::shape() const {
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
    if (shadowRadius > 0) return shadowRadius;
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
