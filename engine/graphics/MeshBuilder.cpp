#include "engine/graphics/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// A point of a revolved profile: distance from the y axis, height, and the
// profile's outward normal in the (r, y) plane.
struct ProfilePoint {
    float r, y, nr, ny;
};
// A profile is a list of strips; each strip is smooth inside, and strips meet
// at hard edges (a cylinder's rim).
using Profile = std::vector<std::vector<ProfilePoint>>;

Vec3 ringPoint(float r, float y, float angle) {
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

bool degenerate(Vec3 a, Vec3 b, Vec3 c) {
    return glm::length(glm::cross(b - a, c - a)) < 1e-10f;
}

void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    if (degenerate(m.vertices[a].position, m.vertices[b].position, m.vertices[c].position)) return;
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Revolves `profile` around the y axis in `segments` steps. Walking a strip's
// points and turning with the angle, the surface normal is
// profileDirection x angularDirection, so strips run bottom to top on outer
// walls and centre to rim on bottom faces.
void revolve(MeshData& m, const Profile& profile, int segments, bool smooth) {
    const float step = 2.0f * kPi / float(segments);
    for (const auto& strip : profile) {
        if (strip.size() < 2) continue;
        if (smooth) {
            const uint32_t base = uint32_t(m.vertices.size());
            const uint32_t stride = uint32_t(segments + 1);
            for (const ProfilePoint& p : strip)
                for (int s = 0; s <= segments; ++s) {
                    const float a = step * float(s);
                    m.vertices.push_back(
                        {ringPoint(p.r, p.y, a),
                         glm::normalize(Vec3(p.nr * std::cos(a), p.ny, p.nr * std::sin(a)))});
                }
            for (size_t i = 0; i + 1 < strip.size(); ++i)
                for (int s = 0; s < segments; ++s) {
                    const uint32_t a = base + uint32_t(i) * stride + uint32_t(s);
                    const uint32_t b = a + 1, d = a + stride, c = d + 1;
                    addTriangle(m, a, c, b);
                    addTriangle(m, a, d, c);
                }
        } else {
            for (size_t i = 0; i + 1 < strip.size(); ++i)
                for (int s = 0; s < segments; ++s) {
                    const float a0 = step * float(s), a1 = step * float(s + 1);
                    const ProfilePoint &p0 = strip[i], &p1 = strip[i + 1];
                    const Vec3 A = ringPoint(p0.r, p0.y, a0), B = ringPoint(p0.r, p0.y, a1);
                    const Vec3 C = ringPoint(p1.r, p1.y, a1), D = ringPoint(p1.r, p1.y, a0);
                    // The quad is planar (a trapezoid); take its normal from
                    // whichever triangle is not degenerate.
                    Vec3 n = glm::cross(C - A, B - A);
                    if (glm::length(n) < 1e-10f) n = glm::cross(D - A, C - A);
                    if (glm::length(n) < 1e-10f) continue;
                    n = glm::normalize(n);
                    const uint32_t base = uint32_t(m.vertices.size());
                    m.vertices.insert(m.vertices.end(), {{A, n}, {B, n}, {C, n}, {D, n}});
                    addTriangle(m, base, base + 2, base + 1);
                    addTriangle(m, base, base + 3, base + 2);
                }
        }
    }
}

// Quarter circle of a sphere of radius r centred at height yc, from angle
// `from` to `to` (radians, -pi/2 is the bottom pole).
std::vector<ProfilePoint> arc(float r, float yc, float from, float to, int steps) {
    std::vector<ProfilePoint> out;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * float(i) / float(steps);
        const float c = std::cos(a), s = std::sin(a);
        out.push_back({std::max(0.0f, r * c), yc + r * s, c, s});
    }
    return out;
}

void addBox(MeshData& m, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two tangents with u x v = n, so the corner order below faces outward.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(n, u);
        u = glm::cross(v, n);
        const Vec3 c = n * h;
        const Vec3 uh = u * h, vh = v * h;
        const uint32_t base = uint32_t(m.vertices.size());
        m.vertices.insert(m.vertices.end(),
                          {{c - uh - vh, n}, {c + uh - vh, n}, {c + uh + vh, n}, {c - uh + vh, n}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

MeshData buildMesh(const MeshShape& shape) {
    MeshData m;
    const int seg = std::clamp(shape.segments, 3, 64);
    const float r = std::max(shape.radius, 0.0f);
    const float h = std::max(shape.height, 0.0f);
    switch (shape.kind) {
        case MeshKind::Box:
            addBox(m, glm::max(shape.size, Vec3(0.0f)));
            break;
        case MeshKind::Sphere: {
            const int rings = std::max(2, seg / 2);
            revolve(m, {arc(r, 0, -kPi / 2, kPi / 2, rings)}, seg, shape.smooth);
            break;
        }
        case MeshKind::Capsule: {
            // The straight middle joins two hemispheres; a capsule shorter than
            // its diameter is a sphere.
            const float half = std::max(h * 0.5f - r, 0.0f);
            const int rings = std::max(2, seg / 4);
            auto lower = arc(r, -half, -kPi / 2, 0, rings);
            auto upper = arc(r, half, 0, kPi / 2, rings);
            lower.insert(lower.end(), upper.begin(), upper.end());
            revolve(m, {lower}, seg, shape.smooth);
            break;
        }
        case MeshKind::Cylinder: {
            const float y0 = -h * 0.5f, y1 = h * 0.5f;
            revolve(m,
                    {{{0, y0, 0, -1}, {r, y0, 0, -1}},
                     {{r, y0, 1, 0}, {r, y1, 1, 0}},
                     {{r, y1, 0, 1}, {0, y1, 0, 1}}},
                    seg, shape.smooth);
            break;
        }
        case MeshKind::Cone: {
            const float y0 = -h * 0.5f, y1 = h * 0.5f;
            const float len = std::sqrt(h * h + r * r);
            const float nr = len > 0 ? h / len : 1, ny = len > 0 ? r / len : 0;
            revolve(m, {{{0, y0, 0, -1}, {r, y0, 0, -1}}, {{r, y0, nr, ny}, {0, y1, nr, ny}}}, seg,
                    shape.smooth);
            break;
        }
        case MeshKind::Torus: {
            const int around = std::max(3, seg / 2);
            std::vector<ProfilePoint> ring;
            for (int i = 0; i <= around; ++i) {
                const float a = 2.0f * kPi * float(i) / float(around);
                const float c = std::cos(a), s = std::sin(a);
                ring.push_back({r + shape.tube * c, shape.tube * s, c, s});
            }
            revolve(m, {ring}, seg, shape.smooth);
            break;
        }
        case MeshKind::Disc:
            // Both faces, so a disc reads from above and below.
            revolve(m, {{{r, 0, 0, 1}, {0, 0, 0, 1}}, {{0, 0, 0, -1}, {r, 0, 0, -1}}}, seg, false);
            break;
    }
    return m;
}

Vec3 meshHalfExtents(const MeshShape& s) {
    const float r = std::max(s.radius, 0.0f), h = std::max(s.height, 0.0f);
    switch (s.kind) {
        case MeshKind::Box:
            return glm::max(s.size, Vec3(0.0f)) * 0.5f;
        case MeshKind::Sphere:
            return Vec3(r);
        case MeshKind::Capsule:
            return {r, std::max(h * 0.5f, r), r};
        case MeshKind::Cylinder:
        case MeshKind::Cone:
            return {r, h * 0.5f, r};
        case MeshKind::Torus:
            return {r + s.tube, s.tube, r + s.tube};
        case MeshKind::Disc:
            return {r, 0, r};
    }
    return Vec3(0.0f);
}

size_t MeshShapeHash::operator()(const MeshShape& s) const {
    size_t h = std::hash<int>()(int(s.kind));
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (float f : {s.radius, s.height, s.tube, s.size.x, s.size.y, s.size.z})
        mix(std::hash<float>()(f));
    mix(std::hash<int>()(s.segments));
    mix(std::hash<bool>()(s.smooth));
    return h;
}

}  // namespace eng
