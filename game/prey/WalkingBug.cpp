/*
 * Drives a walk-and-pause cycle: the growth tween ends in NewDestine, onFrame stops the prey near
 * its waypoint, and a delayed NewDestine sends it on again. Being caught breaks the cycle by
 * clearing canMove and cancelling the pending call.
 */
#include "game/prey/WalkingBug.h"

#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace game {

void WalkingBug::ExtraStart() {
    eng::Object& self = object();
    self.setLocalScale(eng::Vec3(0.0f));
    eng::tweens(scene())
        .scale(self, eng::Vec3(1.0f), 1.0f)
        .ease(eng::Ease::OutBack)
        .onComplete([me = eng::Ref<WalkingBug>(this)] {
            if (WalkingBug* b = me.get()) b->NewDestine();
        });
}

void WalkingBug::NewDestine() {
    // The growth tween can still finish after a catch; this keeps it from restarting the disabled
    // agent.
    if (!canMove) return;
    walk = true;
    anim->setBool("walk", true);
    agent->setStopped(false);
    HeadForRandomWaypoint();
}

void WalkingBug::onFrame() {
    // Clearing walk makes this branch run once per stop; otherwise every frame of the pause would
    // schedule another NewDestine.
    if (canMove && agent->remainingDistance() < 1.0f && walk) {
        walk = false;
        agent->setStopped(true);
        anim->setBool("walk", false);
        invoke("NewDestine", secondsWait);
    }
}

void WalkingBug::onTriggerEnter(eng::Collider& other) {
    if (OfferToWeb(other, once)) CanMove(agent->nextPosition());
}

void WalkingBug::CanMove(eng::Vec3 at) {
    cancelInvoke("NewDestine");
    anim->setTrigger("onTrap");
    canMove = false;
    rb->setKinematic(true);
    captured = true;
    agent->setStopped(true);
    agent->setEnabled(false);
    object().setPosition(at);
    eng::tweens(scene()).rotateAxis(object(), eng::Axis::X, -90.0f, 0.5f).ease(eng::Ease::OutSine);
    ShowEffect(hitFX, object().position(), 2.0f);
}

void WalkingBug::CocoonProgress(int32_t id, float progress) {
    ShowCocoonProgress(id, progress);
}

void WalkingBug::CocoonEnd() {
    FinishCocoon(desactives, spiderwebFX);
}

}  // namespace game
