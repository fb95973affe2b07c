/*
 * Answers where a label stands, how much its text is scaled and whether it shows, reading the
 * target and the label's own object afresh on each call.
 */
#include "engine/ui/WorldLabel.h"

#include <cmath>

#include "engine/core/TypeInfo.h"

namespace eng {

void WorldLabel::describe(TypeBuilder<WorldLabel>& b) {
    b.field("target", &WorldLabel::target);
    b.field("offset", &WorldLabel::offset);
    b.field("text", &WorldLabel::text);
    b.field("fontSize", &WorldLabel::fontSize, eng::above(0, 1000));
    b.field("color", &WorldLabel::color, eng::colourRule());
}
WS_COMPONENT_IMPL(WorldLabel)

Vec3 WorldLabel::worldPosition() const {
    const Object* t = target.get();
    // The offset is added along the world axes, so turning or scaling the followed object does not
    // move the label around it.
    return (t ? t->position() : object().position()) + offset;
}

float WorldLabel::scaleFactor() const {
    const Vec3 s = object().lossyScale();
    return (std::abs(s.x) + std::abs(s.y)) * 0.5f;
}

bool WorldLabel::shown() const {
    if (!isLive()) return false;
    const Object* t = target.get();
    return !t || t->activeInHierarchy();
}

}  // namespace eng
