#include "engine/anim/Oscillate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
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
    weight_ = whileBool.empty() && whileState.empty() ? 1.0f : 0.0f;
}

void Oscillate::onFrame() {
    Animator* a = anim_.get();
    float p = phase;
    if (a && !phaseParam.empty()) p += a->getFloat(phaseParam);
    if (!whileBool.empty() || !whileState.empty()) {
        // A quarter of a second to start or settle.
        const bool on = a && (whileBool.empty() || a->getBool(whileBool)) &&
                        (whileState.empty() || a->currentState() == whileState);
        const float target = on ? 1.0f : 0.0f;
        const float step = time().deltaTime * 4.0f;
        weight_ =
            target > weight_ ? std::min(target, weight_ + step) : std::max(target, weight_ - step);
    }
    const Pose pose{6.2831853f * float(double(frequency) * time().time + p),
                    weight_,
                    degrees,
                    axis,
                    move,
                    lift};
    if (onlyDrawn_(*this, object(), true)) {
        pending_ = pose;
        object().deferPose(*this);
        return;
    }
    object().settlePose();
    write(pose);
}

void Oscillate::write(const Pose& pose) {
    const float s = pose.weight * std::sin(pose.angle);
    const float up = pose.weight * std::max(0.0f, std::cos(pose.angle));
    if (std::memcmp(&pose.axis, &axisSeen_, sizeof pose.axis) != 0) {
        // The unit axis, worked out again only when the field changed.
        axisSeen_ = pose.axis;
        const float len = glm::length(pose.axis);
        axisLength_ = len;
        unitAxis_ = len > 1e-5f ? pose.axis / len : Vec3(0.0f);
    }
    Quat swing = axisLength_ > 1e-5f ? glm::angleAxis(glm::radians(pose.degrees * s), unitAxis_)
                                     : Quat(1, 0, 0, 0);
    object().setLocalPose(restPosition_ + pose.move * s + pose.lift * up, restRotation_ * swing);
}

void Oscillate::writeDeferredPose() {
    write(pending_);
}

void Oscillate::onDisable() {
    object().settlePose();
}

void Oscillate::onDestroy() {
    object().settlePose();
}

}  // namespace eng
