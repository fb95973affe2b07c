/*
 * Lets both marker components request a navigation mesh for their scene as they are created; the
 * request only sets a flag, and NavSystem builds later.
 */
#include "engine/nav/NavWalkable.h"

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavSystem.h"

namespace eng {

void NavWalkable::describe(TypeBuilder<NavWalkable>&) {}
WS_COMPONENT_IMPL(NavWalkable)

void NavWalkable::onCreate() {
    navigation(scene()).want();
}

void NavObstacle::describe(TypeBuilder<NavObstacle>& b) {
    b.field("center", &NavObstacle::center);
    b.field("size", &NavObstacle::size, atLeast(0));
}
WS_COMPONENT_IMPL(NavObstacle)

void NavObstacle::onCreate() {
    navigation(scene()).want();
}

void NavObstacle::onDrawGizmos(Gizmos& g) {
    const Color saved = g.color;
    g.color = Color(1.0f, 0.3f, 0.3f, 1.0f);
    const Mat4 m = object().localToWorld();
    const Vec3 h = size * 0.5f;
    // Bits 0, 1 and 2 of i pick the sign on x, y and z: corner 5 is (+x, -y, +z).
    auto w = [&](int i) {
        return Vec3(
            m *
            Vec4(center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z), 1.0f));
    };
    // Going only from a clear bit to a set one draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) g.line(w(i), w(i | bit));
    g.color = saved;
}

}  // namespace eng
