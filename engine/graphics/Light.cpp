/*
 * Describes the light's fields with their limits, derives the direction its light travels, and
 * keeps RenderRegistry's record of it in step with enabling and disabling.
 */
#include "engine/graphics/Light.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/RenderRegistry.h"

namespace eng {

void Light::describe(TypeBuilder<Light>& b) {
    b.field("color", &Light::color, eng::colourRule())
        .field("intensity", &Light::intensity, eng::inRange(0, 10))
        .field("ambient", &Light::ambient, eng::colourRule())
        .field("groundColor", &Light::groundColor, eng::colourRule())
        .field("rim", &Light::rim, eng::inRange(0, 10));
}
WS_COMPONENT_IMPL(Light)

Vec3 Light::direction() const {
    Vec3 d = normalizeOrZero(object().forward());
    // A zero vector has no direction, so straight down stands in and the result keeps unit length.
    return d == Vec3(0.0f) ? Vec3(0, -1, 0) : d;
}

void Light::onEnable() {
    scene().system<RenderRegistry>().add(this);
}

void Light::onDisable() {
    if (auto* r = scene().findSystem<RenderRegistry>()) r->remove(this);
}

}  // namespace eng
