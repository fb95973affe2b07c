/*
 * Works out a world image's position, scale, visibility and filled share from its fields and the
 * objects it refers to. Nothing is cached, so a moved, rescaled or hidden object shows in the next
 * query.
 */
#include "engine/ui/WorldImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"

namespace eng {

void WorldImage::describe(TypeBuilder<WorldImage>& b) {
    b.field("target", &WorldImage::target);
    b.field("offset", &WorldImage::offset);
    b.field("size", &WorldImage::size);
    b.field("color", &WorldImage::color);
    b.field("backColor", &WorldImage::backColor);
    b.field("fillAmount", &WorldImage::fillAmount);
    b.field("fillMethod", &WorldImage::fillMethod);
    b.field("shape", &WorldImage::shape);
    b.field("ringWidth", &WorldImage::ringWidth);
}
WS_COMPONENT_IMPL(WorldImage)

float WorldImage::fill() const {
    // The finite test is needed because std::clamp lets NaN through. NaN and both infinities give
    // 0, while 1.7 gives 1 and -0.2 gives 0.
    return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
}

Vec3 WorldImage::worldPosition() const {
    const Object* t = target.get();
    return (t ? t->position() : object().position()) + offset;
}

float WorldImage::scaleFactor() const {
    const Vec3 s = object().lossyScale();
    // Absolute values keep a mirrored axis from cancelling the other: scale (-2, 2) gives 2, not
    // 0.
    return (std::abs(s.x) + std::abs(s.y)) * 0.5f;
}

bool WorldImage::shown() const {
    if (!isLive()) return false;
    const Object* t = target.get();
    return !t || t->activeInHierarchy();
}

}  // namespace eng
