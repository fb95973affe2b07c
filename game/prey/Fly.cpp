/*
 * Runs the flying prey: it grows its model in, draws a hover height and picks a new waypoint
 * whenever the agent comes within its stopping distance. When a web accepts the prey, CanMove ends
 * the roaming for good, and the cocoon steps are passed on to the shared code in Bug.
 */
#include "game/prey/Fly.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace game {

void Fly::describe(eng::TypeBuilder<Fly>& b) {
    b.base<Bug>();
    b.caption("FLY SETUP");
    b.field("minRange", &Fly::minRange);
    b.field("maxRange", &Fly::maxRange);
    b.field("desactives", &Fly::desactives);
    b.field("spiderwebFX", &Fly::spiderwebFX);
    b.field("model", &Fly::model);
    b.op("NewDestine", &Fly::NewDestine);
    b.op("OnCocoon", &Fly::OnCocoon);
}

WS_COMPONENT_IMPL(Fly)

void Fly::ExtraStart() {
    anim->setFloat("offset", random().range(0.0f, 1.0f));
    eng::Object& m = model.require();
    m.setLocalScale(eng::Vec3(0.0f));
    eng::tweens(scene()).scale(m, eng::Vec3(1.0f), 1.0f).ease(eng::Ease::OutBack);
    NewDestine();
    agent->baseOffset = random().range(minRange, maxRange);
}

void Fly::NewDestine() {
    HeadForRandomWaypoint();
}

void Fly::onFrame() {
    // canMove is tested first, so the agent is no longer queried once it has been switched off.
    if (canMove && agent->remainingDistance() < agent->stoppingDistance) NewDestine();
}

void Fly::onTriggerEnter(eng::Collider& other) {
    if (OfferToWeb(other, once)) CanMove(agent->nextPosition());
}

void Fly::CanMove(eng::Vec3 at) {
    anim->setTrigger("onTrap");
    canMove = false;
    // Agent and physics let go of the object before the tween and setPosition below take it over.
    agent->setEnabled(false);
    rb->setKinematic(true);
    // From here on the spawner's wave step leaves this prey alone.
    captured = true;
    eng::tweens(scene()).rotateAxis(object(), eng::Axis::X, -90.0f, 0.5f).ease(eng::Ease::OutSine);
    object().setPosition(at);
    ShowEffect(hitFX, at, 2.0f);
}

void Fly::CocoonProgress(int32_t id, float progress) {
    ShowCocoonProgress(id, progress);
}

void Fly::CocoonEnd() {
    FinishCocoon(desactives, spiderwebFX);
}

void Fly::OnCocoon() {
    onCoocon = true;
}

}  // namespace game
