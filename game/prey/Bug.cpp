#include "game/prey/Bug.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Gameplay.h"

namespace game {

void Bug::describe(eng::TypeBuilder<Bug>& b) {
    b.caption("MAIN SETUP");
    b.field("hitFX", &Bug::hitFX);
    b.field("weight", &Bug::weight);
    b.field("cocoon", &Bug::cocoon);
    b.field("type", &Bug::type);
    b.field("waypoints", &Bug::waypoints);
}

WS_COMPONENT_IMPL(Bug)

void Bug::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnCocoonProgress.subscribe<&Bug::CocoonProgress>(this);
    subscribedTo_.reset(&g);

    anim.reset(object().get<eng::Animator>());
    // No navigation agent component exists yet: the lookup finds nothing.
    agent.reset();
    rb.reset(object().get<eng::Rigidbody>());

    ExtraStart();
}

void Bug::onDestroy() {
    if (Gameplay* g = subscribedTo_.get())
        g->OnCocoonProgress.unsubscribe<&Bug::CocoonProgress>(this);
    subscribedTo_.reset();
}

}  // namespace game
