/*
 * Registers the ladybug's designer fields under its own heading; WalkingBug does the rest.
 */
#include "game/prey/Ladybug.h"

#include "engine/core/TypeInfo.h"

namespace game {

void Ladybug::describe(eng::TypeBuilder<Ladybug>& b) {
    describeKind(b, "LADYBUG SETUP");
}

WS_COMPONENT_IMPL(Ladybug)

}  // namespace game
