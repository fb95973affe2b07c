#include "game/legs/Leg.h"

#include <algorithm>

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

void Leg::describe(eng::TypeBuilder<Leg>& b) {
    b.field("bodyTransform", &Leg::bodyTransform);
    b.field("rayOrigin", &Leg::rayOrigin);
    b.field("ikTarget", &Leg::ikTarget);
    b.field("speedCurve", &Leg::speedCurve);
    b.field("heightCurve", &Leg::heightCurve);
    b.field("tipMaxHeight", &Leg::tipMaxHeight);
    // A step with no time would take its single sample at lift-off: the foot never moves.
    b.field("tipAnimationTime", &Leg::tipAnimationTime, eng::above(0));
    b.field("ikOffset", &Leg::ikOffset);
    b.field("tipMoveDist", &Leg::tipMoveDist);
    b.field("maxRayDist", &Leg::maxRayDist);
    b.field("tipPassOver", &Leg::tipPassOver);
    b.routine("AnimateLeg", &Leg::AnimateLeg);
}

WS_COMPONENT_IMPL(Leg)

void Leg::onCreate() {
    eng::Object& body = bodyTransform.require();
    object().setParent(&body, true);
    rayOrigin->setParent(&body, true);
    tipPos_ = ikTarget->position();
}

void Leg::onFirstFrame() {
    UpdateIKTargetTransform();
}

void Leg::onFrame() {
    const eng::Vec3 down = -eng::normalizeOrZero(bodyTransform->up());
    const eng::Vec3 from = rayOrigin->position();
    if (auto hit = scene().system<eng::PhysicsWorld>().raycast(from, down, maxRayDist)) {
        raycastTipPos_ = hit->point;
        raycastTipNormal_ = hit->normal;
    }
    tipDistance_ = glm::length(raycastTipPos_ - tipPos_);
    if (!animating_ && tipDistance_ > tipMoveDist && movable_) startRoutine(AnimateLeg());
}

eng::Routine Leg::AnimateLeg() {
    animating_ = true;
    timer = 0.0f;
    startingTipPos = tipPos_;
    tipDirVec = raycastTipPos_ - tipPos_;
    tipDirVec = tipDirVec + eng::normalizeOrZero(tipDirVec) * tipPassOver;
    const eng::Vec3 aim = eng::normalizeOrZero(tipDirVec);
    const eng::Vec3 side = eng::normalizeOrZero(glm::cross(bodyTransform->up(), aim));
    tipUpDir_ = glm::cross(aim, side);

    while (timer < tipAnimationTime + tipAnimationFrameTime) {
        const float p = speedCurve.evaluate(timer / tipAnimationTime);
        // A ground point that ran away during the step lengthens it, along the
        // direction taken at lift-off; the step never shrinks.
        const float planned = glm::length(tipDirVec);
        const float stretch =
            planned > 0.0f ? std::max(1.0f, glm::length(raycastTipPos_ - startingTipPos) / planned)
                           : 1.0f;
        const float h = heightCurve.evaluate(p);
        tipPos_ = startingTipPos + tipDirVec * stretch * p + tipUpDir_ * h * tipMaxHeight;
        UpdateIKTargetTransform();
        timer = timer + tipAnimationFrameTime;
        co_await eng::WaitSeconds{tipAnimationFrameTime};
    }
    animating_ = false;
}

void Leg::UpdateIKTargetTransform() {
    const eng::Vec3 u = eng::normalizeOrZero(bodyTransform->up());
    eng::Object& target = ikTarget.require();
    const eng::Vec3 at = tipPos_ + u * ikOffset;
    target.setPosition(at);
    // Looking from the target at the tip, turned a quarter about x first so that
    // the target's up axis is the one pointing at the tip. With the target right
    // above the tip the look has no sideways hint; lookRotation picks a fixed one.
    const eng::Quat quarter = glm::angleAxis(glm::radians(90.0f), eng::Vec3(1, 0, 0));
    target.setRotation(eng::lookRotation(tipPos_ - at, eng::Vec3(0, 1, 0)) * quarter);
}

void Leg::onDrawGizmos(eng::Gizmos& g) {
    g.color = {1, 0, 1, 1};
    g.wireSphere(raycastTipPos_, 0.1f);
    g.color = {0, 0, 1, 1};
    g.wireSphere(tipPos_, 0.1f);
    g.color = {1, 0, 0, 1};
    g.line(tipPos_, raycastTipPos_);
    if (eng::Object* t = ikTarget.get()) {
        g.color = {1, 0.92156863f, 0.015686275f, 1};
        g.wireSphere(t->position(), 0.1f);
    }
}

}  // namespace game
