#include "game/player/Follow.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace game {

void Follow::describe(eng::TypeBuilder<Follow>& b) {
    b.field("follow", &Follow::follow);
    b.field("speed", &Follow::speed, eng::inRange(0, 1000));
}

WS_COMPONENT_IMPL(Follow)

void Follow::onAfterFrame() {
    const eng::Vec3 target = follow->position();
    const eng::Vec3 from = object().position();
    if (glm::distance(from, target) <= kDeadZone) return;
    const eng::Vec3 dir = eng::normalizeOrZero(target - from);
    // The step is taken in the object's own axes; an unrotated follower moves in world axes.
    object().translateLocal(dir * deltaTime() * speed);
}

}  // namespace game
