#pragma once
// Conversions between glm and Bullet values (physics internals only).
#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace eng {

inline btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}
inline Vec3 toGlm(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline Quat toGlm(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace eng
