/*
 * Builds the view and projection matrices and converts between world points and screen pixels. The
 * free functions work on plain numbers, and the Camera methods feed them the object's pose and the
 * component's fields. Drawing and both screen conversions take their angle from verticalFov, so
 * they still agree when minHorizontalFov widens the view. Enabling and disabling keep
 * CameraSystem's list of cameras current.
 */
#include "engine/graphics/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/CameraSystem.h"

namespace eng {

void Camera::describe(TypeBuilder<Camera>& b) {
    b.field("fov", &Camera::fov, eng::above(0, 179))
        .field("minHorizontalFov", &Camera::minHorizontalFov, eng::inRange(0, 179))
        .field("near", &Camera::near, eng::above(0))
        .field("far", &Camera::far, eng::above(0))
        .field("skyColor", &Camera::skyColor, eng::colourRule())
        .field("horizonColor", &Camera::horizonColor, eng::colourRule())
        .field("fogStart", &Camera::fogStart, eng::atLeast(0))
        .field("fogEnd", &Camera::fogEnd, eng::atLeast(0))
        .field("blendTime", &Camera::blendTime, eng::atLeast(0));
}
WS_COMPONENT_IMPL(Camera)

void Camera::onEnable() {
    scene().system<CameraSystem>().cameraEnabled(*this);
}

void Camera::onDisable() {
    if (auto* s = scene().findSystem<CameraSystem>()) s->cameraDisabled(*this);
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    // The conjugate is the inverse only for a unit quaternion, hence the normalize first.
    const Mat4 inv = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    return inv * glm::translate(Mat4(1.0f), -position);
}

Mat4 projectionMatrix(float fovDegrees, float aspect, float near, float far) {
    const float fovClamped = std::clamp(fovDegrees, 1.0f, 179.0f);
    const float n = std::max(near, 1e-4f);
    // Keeps the depth range from being empty: near 0.1 with far 0.05 gives a far of 0.1001.
    const float f = std::max(far, n * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fovClamped), std::max(aspect, 1e-4f), n, f);
}

float fitVerticalFov(float verticalDegrees, float minHorizontalDegrees, float aspect) {
    float v = std::clamp(verticalDegrees, 1.0f, 179.0f);
    if (minHorizontalDegrees > 0 && aspect > 0 && std::isfinite(aspect)) {
        // tan(h/2) = aspect × tan(v/2)
        const float h = glm::radians(std::min(minHorizontalDegrees, 179.0f));
        // With 60 degrees wanted across an aspect of 0.5, tan(30°) / 0.5 is about 1.155, so the
        // vertical angle needed is about 98 degrees and a fov of 50 widens to that.
        const float needed = glm::degrees(2.0f * std::atan(std::tan(h * 0.5f) / aspect));
        v = std::clamp(std::max(v, needed), 1.0f, 179.0f);
    }
    return v;
}

float Camera::verticalFov(float aspect) const {
    return fitVerticalFov(fov, minHorizontalFov, aspect);
}

Mat4 Camera::view() const {
    return viewMatrix(object().position(), object().rotation());
}

Mat4 Camera::projection(float aspect) const {
    return projectionMatrix(verticalFov(aspect), aspect, near, far);
}

Vec3 worldToScreen(const Camera& camera, Vec3 point, Vec2 screenSize) {
    const Vec4 cs = camera.view() * Vec4(point, 1.0f);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    const Vec4 clip = camera.projection(aspect) * cs;
    // A point in the camera's own plane has w near 0, and dividing by it would give huge or
    // infinite pixels.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, cs.z};
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, cs.z};
}

Ray screenToRay(const Camera& camera, Vec2 p, Vec2 screenSize) {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    const Vec2 ndc(screenSize.x > 0 ? p.x / screenSize.x * 2 - 1 : 0,
                   screenSize.y > 0 ? p.y / screenSize.y * 2 - 1 : 0);
    // At depth 1 the view reaches t up and t × aspect sideways, so scaling ndc by these undoes the
    // projection; the screen's centre gives straight ahead.
    const float t = std::tan(glm::radians(camera.verticalFov(aspect)) * 0.5f);
    const Vec3 local = glm::normalize(Vec3(ndc.x * t * aspect, ndc.y * t, 1.0f));
    return {camera.object().position(), glm::normalize(camera.object().rotation() * local)};
}

}  // namespace eng
