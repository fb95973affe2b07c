/*
 * Lays a sine-shaped swing and bob over the rest pose captured at creation. Each frame onFrame
 * eases the weight, gathers the inputs into a Pose, and either writes it at once or keeps it in
 * pending_ until the object calls writeDeferredPose; both paths end in write(). Animator
 * parameters are read through cached slot pointers, which bind() looks up again when the animator
 * or a parameter name changes.
 */
#include "engine/anim/Oscillate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace eng {

void Oscillate::describe(TypeBuilder<Oscillate>& b) {
    b.field("axis", &Oscillate::axis);
    b.field("degrees", &Oscillate::degrees);
    b.field("move", &Oscillate::move);
    b.field("frequency", &Oscillate::frequency, inRange(0, 100));
    b.field("phase", &Oscillate::phase);
    b.field("phaseParam", &Oscillate::phaseParam);
    b.field("whileBool", &Oscillate::whileBool);
    b.field("whileState", &Oscillate::whileState);
    b.field("lift", &Oscillate::lift);
}

WS_COMPONENT_IMPL(Oscillate)

void Oscillate::onCreate() {
    restPosition_ = object().localPosition();
    restRotation_ = object().localRotation();
}

void Oscillate::onFirstFrame() {
    if (!phaseParam.empty() || !whileBool.empty() || !whileState.empty())
        anim_.reset(object().getInParent<Animator>());
    // A gated motion starts at rest and eases in; an ungated one needs full weight now, since
    // onFrame leaves its weight alone.
    weight_ = whileBool.empty() && whileState.empty() ? 1.0f : 0.0f;
}

namespace {
// Two short names compared in place (a state or parameter name every frame),
// eight bytes at a time.
bool sameName(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    size_t i = 0;
    // An 11-character name takes one eight-byte step and three single ones; memcpy allows the load
    // at any alignment.
    for (; i + 8 <= n; i += 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) return false;
    }
    for (; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}
}  // namespace

void Oscillate::bind(Animator& a) {
    boundTo_ = &a;
    boundPhase_ = phaseParam;
    boundBool_ = whileBool;
    phaseSlot_ = phaseParam.empty() ? nullptr : a.floatSlot(phaseParam);
    boolSlot_ = whileBool.empty() ? nullptr : a.boolSlot(whileBool);
}

void Oscillate::onFrame() {
    Animator* a = anim_.get();
    const Time& t = time();
    const bool gated = !whileBool.empty() || !whileState.empty();
    // Must come before the slots are read below. whileState has no slot: its text is compared with
    // the current state each frame.
    if (a && (!phaseParam.empty() || gated) &&
        (a != boundTo_ || !sameName(phaseParam, boundPhase_) || !sameName(whileBool, boundBool_)))
        bind(*a);
    float p = phase;
    if (a && !phaseParam.empty()) p += *phaseSlot_;
    if (gated) {
        // A quarter of a second to start or settle.
        const bool on = a && (whileBool.empty() || *boolSlot_) &&
                        (whileState.empty() || sameName(a->currentState(), whileState));
        const float target = on ? 1.0f : 0.0f;
        // At 0.05 s a frame the step is 0.2, so five frames go from rest to full; the min and max
        // stop it at the target.
        const float step = t.deltaTime * 4.0f;
        weight_ =
            target > weight_ ? std::min(target, weight_ + step) : std::max(target, weight_ - step);
    }
    // Phase is added in cycles, before the turn into radians: frequency 2 at 0.375 s with phase
    // 0.25 is one whole cycle, where the sine is 0 and the lift at its peak.
    const Pose pose{
        6.2831853f * float(double(frequency) * t.time + p), weight_, degrees, axis, move, lift};
    if (onlyDrawn_(*this, object(), true)) {
        pending_ = pose;
        object().deferPose(*this);
        return;
    }
    // Clears a pose still owed from an earlier frame, so it cannot land on top of this newer one.
    object().settlePose();
    write(pose);
}

void Oscillate::write(const Pose& pose) {
    const float s = pose.weight * std::sin(pose.angle);
    const float up = pose.weight * std::max(0.0f, std::cos(pose.angle));
    // Comparing bytes also lets an axis holding NaN match itself, which == would not.
    if (std::memcmp(&pose.axis, &axisSeen_, sizeof pose.axis) != 0) {
        // The unit axis, worked out again only when the field changed.
        axisSeen_ = pose.axis;
        const float len = glm::length(pose.axis);
        axisLength_ = len;
        unitAxis_ = len > 1e-5f ? pose.axis / len : Vec3(0.0f);
    }
    Quat swing = axisLength_ > 1e-5f ? glm::angleAxis(glm::radians(pose.degrees * s), unitAxis_)
                                     : Quat(1, 0, 0, 0);
    // Offsets start from the rest pose and not the current one, so nothing accumulates between
    // frames.
    object().setLocalPose(restPosition_ + pose.move * s + pose.lift * up, restRotation_ * swing);
}

void Oscillate::writeDeferredPose() {
    write(pending_);
}

// Settles an owed pose before the component stops.
void Oscillate::onDisable() {
    object().settlePose();
}

void Oscillate::onDestroy() {
    object().settlePose();
}

}  // namespace eng
