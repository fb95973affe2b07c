/*
 * Leads the marker through four places by keeping one flag for each and looking up the first
 * unfinished step again on every frame. The frame update finishes step 0 itself from the player's
 * distance; the handlers subscribed on the first frame finish steps 1 to 3 from game events. Both
 * go through Complete, so the flags are the only progress stored.
 */
#include "game/ui/Guide.h"

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/core/Gameplay.h"

namespace game {

void Guide::describe(eng::TypeBuilder<Guide>& b) {
    b.field("buildSpot", &Guide::buildSpot)
        .field("web", &Guide::web)
        .field("buyer", &Guide::buyer)
        .field("nest", &Guide::nest)
        .field("player", &Guide::player)
        .field("marker", &Guide::marker)
        .field("offset", &Guide::offset)
        .field("reach", &Guide::reach);
}
WS_COMPONENT_IMPL(Guide)

const eng::Ref<eng::Object>& Guide::target(int step) const {
    switch (step) {
        case 0:
            return buildSpot;
        case 1:
            return web;
        case 2:
            return buyer;
        default:
            return nest;
    }
}

int Guide::Step() const {
    // An empty place is passed over without being marked done, so a step below kSteps has a place
    // that is set. With step 0 done and web empty, the answer is 2.
    for (int k = 0; k < kSteps; ++k)
        if (!done[k] && target(k)) return k;
    return kSteps;
}

void Guide::Complete(int step) {
    for (int k = 0; k <= step && k < kSteps; ++k) done[k] = true;
}

void Guide::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnCocoonCompleted.subscribe<&Guide::Cocoon>(this);
    g.OnDestroyBug.subscribe<&Guide::Sold>(this);
    g.OnUpgrade.subscribe<&Guide::Upgrade>(this);
}

void Guide::Cocoon(eng::Rigidbody&) {
    Complete(1);
}
void Guide::Sold(Bug&) {
    Complete(2);
}
void Guide::Upgrade(int32_t id) {
    if (id == 0) Complete(3);
}

void Guide::onFrame() {
    int step = Step();
    if (step == 0 && player) {
        const eng::Vec3 d = player->position() - buildSpot->position();
        // Height is left out, so only the distance along the ground counts.
        if (glm::length(eng::Vec3(d.x, 0.0f, d.z)) <= reach) {
            Complete(0);
            // Asked again so that the marker moves on in this same frame.
            step = Step();
        }
    }
    eng::Object& m = marker.require();
    if (step >= kSteps) {
        if (m.activeSelf()) m.setActive(false);
        return;
    }
    if (!m.activeSelf()) m.setActive(true);
    object().setPosition(target(step)->position() + offset);
}

}  // namespace game
