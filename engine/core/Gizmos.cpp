/*
 * Breaks spheres and boxes down into straight segments, passing each to line(), which stamps it
 * with the current `color`. Set the color before calling a shape.
 */
#include "engine/core/Gizmos.h"

#include <cmath>

namespace eng {

void Gizmos::wireSphere(Vec3 c, float r, int segments) {
    const float step = 6.2831853f / float(segments);
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < segments; ++i) {
            float a0 = step * float(i), a1 = step * float(i + 1);
            Vec3 p0(0), p1(0);
            // The two other axes span the circle's plane: axis 0 gives u = 1 and v = 2, a circle
            // in the YZ plane.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            p0[u] = std::cos(a0) * r;
            p0[v] = std::sin(a0) * r;
            p1[u] = std::cos(a1) * r;
            p1[v] = std::sin(a1) * r;
            line(c + p0, c + p1);
        }
    }
}

void Gizmos::solidSphere(Vec3 c, float r) {
    spheres_.push_back({c, r, color});
    // Rings of latitude around each axis, close enough to read as a ball.
    constexpr int kRings = 7;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        // Starts at 1 and stops before kRings because the ring radius is zero at both poles. That
        // leaves six rings per axis, with h from -5/7 to 5/7.
        for (int k = 1; k < kRings; ++k) {
            const float h = -1.0f + 2.0f * float(k) / float(kRings);
            const float ring = r * std::sqrt(1.0f - h * h);
            Vec3 centre = c;
            centre[axis] += h * r;
            constexpr int kSegments = 16;
            const float step = 6.2831853f / float(kSegments);
            for (int i = 0; i < kSegments; ++i) {
                Vec3 p0 = centre, p1 = centre;
                p0[u] += std::cos(step * float(i)) * ring;
                p0[v] += std::sin(step * float(i)) * ring;
                p1[u] += std::cos(step * float(i + 1)) * ring;
                p1[v] += std::sin(step * float(i + 1)) * ring;
                line(p0, p1);
            }
        }
    }
}

void Gizmos::wireCube(Vec3 c, Vec3 size) {
    Vec3 h = size * 0.5f;
    Vec3 corners[8];
    // The bits of `i` pick the signs: corner 5 (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners[i] = c + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // An edge joins two corners that differ in one bit. Drawing it only from the corner where that
    // bit is clear gives each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) line(corners[i], corners[i | bit]);
}

}  // namespace eng
