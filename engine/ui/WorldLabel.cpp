#include "engine/ui/WorldLabel.h"

#include <cmath>
#include "engine/core/TypeInfo.h"

namespace eng {

void WorldLabel::describe(TypeBuilder<WorldLabel>& b) {
    b.field("target", &WorldLabel::target);
    b.field("offset", &WorldLabel::offset);
    b.field("text", &WorldLabel::text);
    b.field("fontSize", &WorldLabel::fontSize);
    b.field("color", &WorldLabel::color);
}
WS_COMPONENT_IMPL(WorldLabel)

Vec3 WorldLabel::worldPosition() const {
    const Object* t = target.get();
    return (t ? t->position() : object().position()) + offset;
}

float WorldLabel::scaledFontSize() const {
    return fontSize * std::abs(object().lossyScale().y);
}

bool WorldLabel::shown() const {
    if (!isLive() || scaledFontSize() < 0.5f) return false;
    const Object* t = target.get();
    return !t || t->activeInHierarchy();
}

}  // namespace eng
