/*
 * Moves the component's own object toward a wanted pose, so that object's transform is both the
 * camera's current pose and the starting point of the next damped step. CameraSystem is told when
 * the camera is enabled or disabled.
 */
#include "engine/graphics/VirtualCamera.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/CameraSystem.h"

namespace eng {

void VirtualCamera::describe(TypeBuilder<VirtualCamera>& b) {
    b.field("priority", &VirtualCamera::priority)
        .field("follow", &VirtualCamera::follow)
        .field("offset", &VirtualCamera::offset)
        .field("lookAt", &VirtualCamera::lookAt)
        .field("damping", &VirtualCamera::damping, eng::atLeast(0));
}
WS_COMPONENT_IMPL(VirtualCamera)

void VirtualCamera::onEnable() {
    // Makes the next updatePose jump, so a re-enabled camera does not glide in from its old pose.
    placed_ = false;
    scene().system<CameraSystem>().virtualCameraEnabled(*this);
}

void VirtualCamera::onDisable() {
    if (auto* s = scene().findSystem<CameraSystem>()) s->virtualCameraDisabled(*this);
}

CameraNoise* VirtualCamera::noise() const {
    return object().get<CameraNoise>();
}

Vec3 VirtualCamera::targetPosition() const {
    if (Object* f = follow.get()) return f->position() + offset;
    return object().position();
}

Quat VirtualCamera::targetRotation(Vec3 from) const {
    if (Object* l = lookAt.get()) {
        const Vec3 d = l->position() - from;
        // A target at the camera's own position gives no direction, so the current rotation is
        // kept.
        if (glm::length(d) > kNormalizeEpsilon) return lookRotation(d);
    }
    return object().rotation();
}

void VirtualCamera::updatePose(float dt) {
    const Vec3 target = targetPosition();
    Vec3 pos = target;
    // exp(-4.6) is about 0.01. With damping 1, one 0.5 s step leaves about 10% of the gap and a
    // second leaves 1%, the same as a single 1 s step.
    if (placed_ && damping > 0.0f) {
        // Exponential catch-up, frame-rate independent: 99% of the way in `damping` s.
        const float k = 1.0f - std::exp(-4.6f * std::max(dt, 0.0f) / damping);
        pos = glm::mix(object().position(), target, k);
        object().setPosition(pos);
        // Aims from the damped position, where the camera really is, not from the target position.
        const Quat want = targetRotation(pos);
        object().setRotation(glm::slerp(object().rotation(), want, k));
    } else {
        object().setPosition(pos);
        object().setRotation(targetRotation(pos));
    }
    placed_ = true;
}

Vec3 VirtualCamera::position() const {
    return object().position();
}
Quat VirtualCamera::rotation() const {
    return object().rotation();
}

}  // namespace eng
