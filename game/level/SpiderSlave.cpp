#include "game/level/SpiderSlave.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "game/core/Gameplay.h"

namespace game {

void SpiderSlave::describe(eng::TypeBuilder<SpiderSlave>&) {}
WS_COMPONENT_IMPL(SpiderSlave)

void SpiderSlave::onFirstFrame() {
    anim.reset(object().get<eng::Animator>());
    agent.reset(object().get<eng::NavAgent>());
    const Gameplay& g = Gameplay::I();
    if (eng::Object* nest = g.nestPosition.get()) {
        agent->setDestination(nest->position());
        anim->setFloat("walk", 1.0f);
    } else {
        anim->play("idle");
    }
}

void SpiderSlave::onFrame() {
    // Infinite until a path exists, so a fresh spider is not taken for arrived.
    if (agent.require().remainingDistance() < 1.0f) object().destroy();
}

void SpiderSlave::onDestroy() {
    // A level being unloaded takes its slave spiders with it: that is no arrival, and
    // the nest and the game state may be gone already.
    if (scene().tearingDown()) return;
    if (Gameplay* g = Gameplay::i) g->OnUpgradeSuccess(0);
}

}  // namespace game
