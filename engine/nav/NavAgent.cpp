/*
 * Connects a component to the scene's shared Detour crowd. The component keeps what was asked for
 * (destination and flags), while the crowd agent, reached through NavSystem, holds the state of
 * the walk. Enabling joins the crowd and disabling leaves it; the queries read the crowd agent and
 * fall back to a neutral answer when there is none.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCrowd.h>

#include <vector>

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavSystem.h"

namespace eng {

void NavAgent::describe(TypeBuilder<NavAgent>& b) {
    b.field("agentType", &NavAgent::agentType);
    b.field("radius", &NavAgent::radius, above(0, 10));
    b.field("height", &NavAgent::height, above(0, 20));
    b.field("speed", &NavAgent::speed, atLeast(0));
    b.field("angularSpeed", &NavAgent::angularSpeed, atLeast(0));
    b.field("acceleration", &NavAgent::acceleration, atLeast(0));
    b.field("stoppingDistance", &NavAgent::stoppingDistance, atLeast(0));
    b.field("baseOffset", &NavAgent::baseOffset);
    b.field("updateRotation", &NavAgent::updateRotation);
}

WS_COMPONENT_IMPL(NavAgent)

void NavAgent::onCreate() {
    system_ = &navigation(scene());
    system_->want();
}

void NavAgent::onEnable() {
    if (system_) system_->addAgent(*this);
}

// destination_ keeps its value, but with hasDestination_ cleared the agent needs a new
// setDestination() after it is enabled again.
void NavAgent::onDisable() {
    if (system_) system_->removeAgent(*this);
    hasDestination_ = false;
    requestPending_ = false;
    tailValid_ = false;
}

void NavAgent::onDestroy() {
    if (system_) system_->removeAgent(*this);
    // With the pointer null, later calls take their fallbacks: setDestination() returns false and
    // remainingDistance() infinity.
    system_ = nullptr;
}

// The destination is recorded before the check, so destination() reports it even when this returns
// false.
bool NavAgent::setDestination(Vec3 target) {
    destination_ = target;
    hasDestination_ = true;
    if (!system_ || !isLive()) return false;
    return system_->requestTarget(*this);
}

void NavAgent::resetPath() {
    hasDestination_ = false;
    requestPending_ = false;
    tailValid_ = false;
    // crowdIndex_ is -1 while the agent is out of the crowd, and that must not reach Detour as an
    // index.
    if (system_ && crowdIndex_ >= 0) system_->detourCrowd()->resetMoveTarget(crowdIndex_);
}

float NavAgent::remainingDistance() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (!hasDestination_ || !system_) return inf;
    const dtCrowdAgent* ag = system_->crowdAgent(*this);
    // Infinity rather than 0 while the path is being worked out keeps an arrival test such as
    // "remaining < 0.5" from passing too early.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return inf;
    // Must come before the sum, which reads the corner and tail length it refreshes: 2 units to
    // the first corner plus a tail of 5 gives 7.
    system_->refreshTail(*this);
    return glm::distance(shown_, firstCorner_) + tailLength_;
}

bool NavAgent::pathPending() const {
    if (!hasDestination_) return false;
    // A request still held back has no crowd state to show for it, so the flag answers first.
    if (requestPending_) return true;
    const dtCrowdAgent* ag = system_ ? system_->crowdAgent(*this) : nullptr;
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

bool NavAgent::hasPath() const {
    const dtCrowdAgent* ag = system_ ? system_->crowdAgent(*this) : nullptr;
    return hasDestination_ && ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavAgent::pathPartial() const {
    if (!hasPath()) return false;
    const dtCrowdAgent* ag = system_->crowdAgent(*this);
    const float* t = ag->corridor.getTarget();
    // Either sign is enough: Detour's partial flag, or a corridor ending more than 0.1 units from
    // the snapped destination. An end 0.05 away still counts as reached.
    return ag->partial || glm::distance(Vec3(t[0], t[1], t[2]), snapped_) > 0.1f;
}

Vec3 NavAgent::nextPosition() const {
    const dtCrowdAgent* ag = system_ ? system_->crowdAgent(*this) : nullptr;
    // The object's own position is returned as it stands, without adding baseOffset.
    if (!ag) return object().position();
    return shown_ + Vec3(0, baseOffset, 0);
}

Vec3 NavAgent::velocity() const {
    const dtCrowdAgent* ag = system_ ? system_->crowdAgent(*this) : nullptr;
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3(0.0f);
}

// The object moves even when this returns false. A live agent leaves and rejoins the crowd at the
// new place, then asks again for its old destination, as the old path started elsewhere.
bool NavAgent::warp(Vec3 position) {
    object().setPosition(position);
    if (!system_ || !isLive()) return false;
    const bool go = hasDestination_;
    system_->removeAgent(*this);
    system_->addAgent(*this);
    if (go) system_->requestTarget(*this);
    return crowdIndex_ >= 0;
}

void NavAgent::onDrawGizmos(Gizmos& g) {
    if (!system_) return;
    std::vector<Vec3> corners;
    system_->pathCorners(*this, corners);
    // A single corner makes no segment, and an empty list would make corners.back() invalid.
    if (corners.size() < 2) return;
    const Color saved = g.color;
    g.color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    const Vec3 lift(0, 0.1f, 0);
    for (size_t i = 1; i < corners.size(); ++i) g.line(corners[i - 1] + lift, corners[i] + lift);
    g.wireSphere(corners.back() + lift, 0.15f, 8);
    g.color = saved;
}

}  // namespace eng
