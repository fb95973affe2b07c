/*
 * Reacts to a single entry by the object tagged "Queen": the trigger callback latches and
 * schedules two delayed calls, the wall's burst first and the win 1.25 s after it. The names given
 * to invoke match those registered in describe, so rename both together.
 */
#include "game/level/QueenTrigger.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Gameplay.h"

namespace game {

void QueenTrigger::describe(eng::TypeBuilder<QueenTrigger>& b) {
    b.field("rbs", &QueenTrigger::rbs).field("fx", &QueenTrigger::fx);
    b.op("DestroyWall", &QueenTrigger::DestroyWall).op("Win", &QueenTrigger::Win);
}
WS_COMPONENT_IMPL(QueenTrigger)

void QueenTrigger::onTriggerEnter(eng::Collider& other) {
    if (!other.object().compareTag("Queen") || once) return;
    // Never cleared here, so leaving and re-entering cannot schedule a second burst or a second
    // win.
    once = true;
    invoke("DestroyWall", 1.25f);
    invoke("Win", 2.5f);
}

void QueenTrigger::DestroyWall() {
    const eng::Vec3 centre = object().position();
    // Effect copies go once they have played.
    eng::destroyAfter(scene().instantiate(fx, centre, eng::Quat(1, 0, 0, 0)), 3.0f);
    for (const auto& ref : rbs) {
        // A piece already gone breaks nothing; the others still fly.
        eng::Rigidbody* rb = ref.get();
        if (!rb) continue;
        // Must come before the impulse: a kinematic body does not respond to forces.
        rb->setKinematic(false);
        rb->addExplosionForce(10.0f, centre, 10.0f, 10.0f, eng::ForceMode::Impulse);
    }
}

void QueenTrigger::Win() {
    Gameplay::I().OnWinSuccess();
}

}  // namespace game
