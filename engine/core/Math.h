#pragma once
// Vector helpers shared by the engine and the game. World space is y up and an
// object's forward axis is +z.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

inline constexpr float kNormalizeEpsilon = 0.00001f;

// Unit vector along v, or zero when v is too short to have a direction.
inline Vec3 normalizeOrZero(Vec3 v) {
    float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec3(0.0f);
}
inline Vec2 normalizeOrZero(Vec2 v) {
    float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec2(0.0f);
}

// Rotation whose forward (+z) points along `forward` and whose up is as close to
// `up` as possible. A zero or vertical-only forward gives the identity.
inline Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0)) {
    Vec3 f = normalizeOrZero(forward);
    if (f == Vec3(0.0f)) return Quat(1, 0, 0, 0);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) <= kNormalizeEpsilon) {
        // Looking straight along `up`: pick any right axis.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) <= kNormalizeEpsilon) r = glm::cross(Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

// Euler angles in degrees (x, y, z), applied z, x, y as level designers expect.
inline Quat eulerDegrees(Vec3 deg) {
    Vec3 r = glm::radians(deg);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

}  // namespace eng
