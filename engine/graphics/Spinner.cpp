/*
 * Turns the object each frame by rate times frame time: 90 degrees per second over 0.1 s is 9
 * degrees.
 */
#include "engine/graphics/Spinner.h"

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace eng {

void Spinner::describe(TypeBuilder<Spinner>& b) {
    b.field("axis", &Spinner::axis).field("degreesPerSecond", &Spinner::degreesPerSecond);
}
WS_COMPONENT_IMPL(Spinner)

void Spinner::onFrame() {
    const Vec3 a = normalizeOrZero(axis);
    // A zero axis gives no direction to turn about.
    if (a == Vec3(0.0f)) return;
    object().rotateLocal(a, degreesPerSecond * deltaTime());
}

}  // namespace eng
