#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace eng {

namespace {

constexpr float kEps = 1e-5f;

// A unit vector across `axis` (unit), preferring `want`.
Vec3 across(Vec3 axis, Vec3 want) {
    Vec3 p = want - axis * glm::dot(want, axis);
    if (glm::length(p) > kEps) return glm::normalize(p);
    for (Vec3 any : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)}) {
        p = any - axis * glm::dot(any, axis);
        if (glm::length(p) > 1e-3f) return glm::normalize(p);
    }
    return Vec3(0, 1, 0);
}

// The shortest rotation turning direction `from` into direction `to`.
Quat fromTo(Vec3 from, Vec3 to) {
    const Vec3 a = normalizeOrZero(from), b = normalizeOrZero(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return Quat(1, 0, 0, 0);
    const float c = glm::dot(a, b);
    if (c < -1.0f + 1e-6f) return glm::angleAxis(glm::pi<float>(), across(a, Vec3(0, 1, 0)));
    return glm::normalize(glm::rotation(a, b));
}

}  // namespace

TwoBoneSolution solveTwoBone(Vec3 root, float upper, float lower, Vec3 target, Vec3 hint,
                             Vec3 restMid, Vec3 restTip) {
    // Direction to the target; at the root there is none, so keep the chain's own.
    Vec3 dir = normalizeOrZero(target - root);
    if (dir == Vec3(0.0f)) dir = normalizeOrZero(restTip - root);
    if (dir == Vec3(0.0f)) dir = normalizeOrZero(restMid - root);
    if (dir == Vec3(0.0f)) dir = Vec3(0, -1, 0);
    // The tip can be no farther than the bones' sum and no nearer than their difference.
    const float minReach = std::max(std::abs(upper - lower), 1e-4f);
    const float reach = std::clamp(glm::length(target - root), minReach, upper + lower);
    // The knee lies in the plane of dir and the hint; a hint on the line leaves the
    // plane open, and the rest pose's knee settles it.
    Vec3 bend = hint - root;
    bend -= dir * glm::dot(bend, dir);
    if (glm::length(bend) <= kEps * std::max(1.0f, glm::length(hint - root))) bend = restMid - root;
    bend = across(dir, bend);
    // Law of cosines: how far along dir the knee sits, and how far out.
    const float along = (upper * upper - lower * lower + reach * reach) / (2.0f * reach);
    const float out = std::sqrt(std::max(0.0f, upper * upper - along * along));
    return {root + dir * along + bend * out, root + dir * reach};
}

void TwoBoneIK::describe(TypeBuilder<TwoBoneIK>& b) {
    b.field("root", &TwoBoneIK::root);
    b.field("mid", &TwoBoneIK::mid);
    b.field("tip", &TwoBoneIK::tip);
    b.field("target", &TwoBoneIK::target);
    b.field("hint", &TwoBoneIK::hint);
    b.field("weight", &TwoBoneIK::weight);
}
WS_COMPONENT_IMPL(TwoBoneIK)

void IKRig::describe(TypeBuilder<IKRig>& b) {
    b.field("weight", &IKRig::weight);
}
WS_COMPONENT_IMPL(IKRig)

void TwoBoneIK::onEnable() {
    if (!bound_ && root && mid) {
        bindRoot_ = root.get()->localRotation();
        bindMid_ = mid.get()->localRotation();
        bound_ = true;
    }
    scene().system<IKSystem>().add(*this);
}

float TwoBoneIK::effectiveWeight() const {
    float w = weight;
    if (const Object* p = &object(); p)
        if (IKRig* rig = p->getInParent<IKRig>()) w *= rig->isLive() ? rig->weight : 0.0f;
    return std::clamp(w, 0.0f, 1.0f);
}

void TwoBoneIK::solve(float w) {
    Object& a = root.require();
    Object& b = mid.require();
    Object& c = tip.require();
    Object& t = target.require();
    Object* hintObject = hint.get();
    const std::array<const Object*, 5> parts{&a, &b, &c, &t, hintObject};
    if (pending_) {
        // Still owed: its reader bends the chain for the targets as they are then.
        if (parts == solvedParts_ && onlyDrawn_(*this, a, false)) {
            pendingWeight_ = w;
            return;
        }
        writeDeferredPose();
    }
    // Nothing the answer depends on has moved since the last solve (the chain,
    // its parents, the target, the hint): the chain already holds it.
    if (solvedAt_ != 0 && w == solvedWeight_ && parts == solvedParts_ &&
        std::all_of(parts.begin(), parts.end(),
                    [&](const Object* o) { return !o || o->unmovedSince(solvedAt_); }))
        return;
    solvedParts_ = parts;
    if (onlyDrawn_(*this, a, false)) {
        pending_ = true;
        pendingWeight_ = w;
        owedRoot_.reset(&a);
        owedMid_.reset(&b);
        a.deferPose(*this);
        b.deferPose(*this);
        return;
    }
    bend(a, b, c, t.position(), hintObject, w);
    solvedAt_ = Object::transformClock();
    solvedWeight_ = w;
}

void TwoBoneIK::writeDeferredPose() {
    // Reached through either bone; the other bone's claim is dropped by the bend's
    // own writes, which find nothing owed any more.
    if (!pending_) return;
    pending_ = false;
    // The bones that wait drop their claim first (their calls back find nothing owed),
    // so none is left pointing here whatever happens to the chain's fields.
    if (Object* o = owedRoot_.get()) o->settlePose();
    if (Object* o = owedMid_.get()) o->settlePose();
    Object* a = root.get();
    Object* b = mid.get();
    Object* c = tip.get();
    Object* t = target.get();
    if (!a || !b || !c || !t || a != owedRoot_.get() || b != owedMid_.get()) return;
    bend(*a, *b, *c, t->position(), hint.get(), pendingWeight_);
    solvedAt_ = Object::transformClock();
    solvedWeight_ = pendingWeight_;
}

void TwoBoneIK::onDisable() {
    writeDeferredPose();
}

void TwoBoneIK::onDestroy() {
    writeDeferredPose();
}

void TwoBoneIK::bend(Object& a, Object& b, Object& c, Vec3 goal, Object* hintObject, float w) {
    if (!bound_) {
        bindRoot_ = a.localRotation();
        bindMid_ = b.localRotation();
        bound_ = true;
    }
    a.setLocalRotation(bindRoot_);
    b.setLocalRotation(bindMid_);
    if (w <= 0.0f) return;

    const Vec3 pa = a.position(), pb = b.position(), pc = c.position();
    const float upper = glm::length(pb - pa), lower = glm::length(pc - pb);
    if (upper <= kEps || lower <= kEps) return;
    const Vec3 h = hintObject ? hintObject->position() : pb;
    const TwoBoneSolution s = solveTwoBone(pa, upper, lower, goal, h, pb, pc);

    a.setRotation(fromTo(pb - pa, s.mid - pa) * a.rotation());
    const Vec3 nb = b.position();
    b.setRotation(fromTo(c.position() - nb, s.tip - nb) * b.rotation());
    if (w < 1.0f) {
        a.setLocalRotation(glm::slerp(bindRoot_, a.localRotation(), w));
        b.setLocalRotation(glm::slerp(bindMid_, b.localRotation(), w));
    }
}

void IKSystem::add(TwoBoneIK& c) {
    for (auto& r : constraints_)
        if (r.get() == &c) return;
    constraints_.push_back(Ref<TwoBoneIK>(&c));
}

void IKSystem::afterFrame() {
    std::erase_if(constraints_, [](const Ref<TwoBoneIK>& r) { return !r; });
    for (auto& r : constraints_) {
        TwoBoneIK* c = r.get();
        if (!c || !c->isLive()) continue;
        scene_.guarded([&] { c->solve(c->effectiveWeight()); });
    }
}

}  // namespace eng
