/*
 * Registers the cricket's designer fields under its own heading; WalkingBug does the rest.
 */
#include "game/prey/Cricket.h"

#include "engine/core/TypeInfo.h"

namespace game {

void Cricket::describe(eng::TypeBuilder<Cricket>& b) {
    describeKind(b, "CRICKET SETUP");
}

WS_COMPONENT_IMPL(Cricket)

}  // namespace game
