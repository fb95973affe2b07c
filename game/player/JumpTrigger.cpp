/*
 * Passes the pad's points, easing and pace to the spider that enters, which then runs the leap
 * itself; the pad keeps no state between entries.
 */
#include "game/player/JumpTrigger.h"

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "game/player/SpiderBase.h"

namespace game {

void JumpTrigger::describe(eng::TypeBuilder<JumpTrigger>& b) {
    b.field("jumpPositions", &JumpTrigger::jumpPositions);
    b.field("jumpType", &JumpTrigger::jumpType);
    b.field("jumpSpeed", &JumpTrigger::jumpSpeed, eng::above(0, 1000));
}

WS_COMPONENT_IMPL(JumpTrigger)

void JumpTrigger::onTriggerEnter(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    // A spider already in the air keeps its leap, since another Jump would replace its path and
    // start a second tween.
    if (!spider || spider->jumping) return;
    // Fewer than four points cannot shape the leap: the pad does nothing.
    if (jumpPositions.size() < 4) return;
    spider->Jump(jumpPositions, jumpType, jumpSpeed);
}

void JumpTrigger::onDrawGizmos(eng::Gizmos& g) {
    // The leap's control polygon.
    g.color = eng::Color(0.2f, 0.9f, 1.0f, 1.0f);
    // Starting at 1 pairs each point with its predecessor, so four points give three lines.
    for (size_t k = 1; k < jumpPositions.size(); ++k) {
        const eng::Object* a = jumpPositions[k - 1].get();
        const eng::Object* b = jumpPositions[k].get();
        if (a && b) g.line(a->position(), b->position());
    }
}

}  // namespace game
