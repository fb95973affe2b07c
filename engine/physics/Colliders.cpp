/*
 * Turns the collider components into shape descriptions and registers them with the scene's
 * PhysicsWorld while they are enabled. Each shape class packs its fields into a ShapeDesc;
 * outline() reduces that to a few local points and a world-space radius, from which the bounds are
 * computed. The gizmos use the same points, except that a mesh is drawn straight from its vertex
 * and index lists. A mesh set through setMesh() is validated before it replaces the old one for
 * good.
 */
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/core/Gizmos.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

const std::vector<std::pair<const char*, ShapeAxis>>& EnumNames<ShapeAxis>::get() {
    static const std::vector<std::pair<const char*, ShapeAxis>> names{
        {"X", ShapeAxis::X}, {"Y", ShapeAxis::Y}, {"Z", ShapeAxis::Z}};
    return names;
}

// ---- Collider ----

void Collider::describe(TypeBuilder<Collider>& b) {
    b.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center, eng::inRange(-100000, 100000));
}
WS_COMPONENT_IMPL(Collider)

void Collider::onEnable() {
    scene().system<PhysicsWorld>().addCollider(*this);
}

// world_ is null unless the collider is registered, so disabling one that never reached the world
// does nothing.
void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

// Searches the object's components on every call and returns the first live body that is not
// marked destroyed, so nothing cached can outlive its body.
Rigidbody* Collider::attachedRigidbody() const {
    for (auto& c : object().components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->destroyed() && rb->isLive())
            return rb;
    return nullptr;
}

namespace {

// Points outlining the shape in the object's own axes (before the object's
// transform): box corners, sphere/capsule end centres, mesh vertices.
struct Outline {
    std::vector<Vec3> points;
    float radius = 0;  // around each point, in world units (spheres and capsules)
};

// The points stay unscaled because callers put them through the object's matrix, while the radius
// never meets that matrix and so must have the scale applied here. The absolute scale keeps it
// positive on mirrored objects.
Outline outline(const Collider& c, const ShapeDesc& d, Vec3 scale) {
    Outline out;
    Vec3 as = glm::abs(scale);
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 h = d.size * 0.5f;
            for (int i = 0; i < 8; ++i)
                out.points.push_back(
                    c.center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
            break;
        }
        case ShapeDesc::Kind::Sphere:
            out.points.push_back(c.center);
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
            // scale (1, 3, 2) gives 1.5.
            out.radius = d.radius * std::max(as.x, std::max(as.y, as.z));
            break;
        case ShapeDesc::Kind::Capsule: {
            int a = int(d.axis);
            // The two axes across the capsule follow its own by modulo 3: for Y (1) they are 2 and
            // 0.
            float sr = std::max(as[(a + 1) % 3], as[(a + 2) % 3]);
            out.radius = d.radius * sr;
            // Half the straight part, in world units. Height 2 and radius 0.5 with scale (1, 3, 1)
            // give 2 * 3 * 0.5 - 0.5 = 2.5. A height below the diameter is clamped to 0, which
            // leaves a sphere.
            float halfCyl = std::max(0.0f, d.height * as[a] * 0.5f - out.radius);
            Vec3 axis(0.0f);
            // Divided by the scale because the object's matrix multiplies it back in: 2.5 / 3
            // becomes 2.5 again in world space. A zero scale would divide by zero, so both end
            // centres then coincide.
            axis[a] = as[a] > 0 ? halfCyl / as[a] : 0.0f;  // local units
            out.points.push_back(c.center - axis);
            out.points.push_back(c.center + axis);
            break;
        }
        case ShapeDesc::Kind::Mesh:
            if (d.vertices) out.points = *d.vertices;
            break;
    }
    return out;
}

}  // namespace

void Collider::worldBounds(Vec3& min, Vec3& max) const {
    const Mat4 m = object().localToWorld();
    Outline o = outline(*this, shapeDesc(), object().lossyScale());
    // The box starts inside out, so the first point replaces both limits.
    min = Vec3(std::numeric_limits<float>::max());
    max = Vec3(-std::numeric_limits<float>::max());
    for (Vec3 p : o.points) {
        // The radius is added after the transform, since it is already in world units and a sphere
        // reaches equally far along each world axis whatever the rotation.
        Vec3 w = Vec3(m * Vec4(p, 1.0f));
        min = glm::min(min, w - Vec3(o.radius));
        max = glm::max(max, w + Vec3(o.radius));
    }
    // Without points, as for a mesh with no vertices, the limits would still be inside out; they
    // collapse to the object's position instead.
    if (o.points.empty()) min = max = object().position();
}

void Collider::onDrawGizmos(Gizmos& g) {
    const Color saved = g.color;
    g.color = isTrigger ? Color(0.4f, 0.8f, 1.0f, 1.0f) : Color(0.5f, 1.0f, 0.4f, 1.0f);
    const Mat4 m = object().localToWorld();
    const ShapeDesc d = shapeDesc();
    Outline o = outline(*this, d, object().lossyScale());
    auto w = [&](Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); };
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            for (int i = 0; i < 8; ++i)
                for (int bit = 1; bit < 8; bit <<= 1)
                    if (!(i & bit)) g.line(w(o.points[size_t(i)]), w(o.points[size_t(i | bit)]));
            break;
        case ShapeDesc::Kind::Sphere:
            g.wireSphere(w(o.points[0]), o.radius);
            break;
        case ShapeDesc::Kind::Capsule: {
            Vec3 a = w(o.points[0]), b = w(o.points[1]);
            g.wireSphere(a, o.radius, 12);
            g.wireSphere(b, o.radius, 12);
            Vec3 axis = normalizeOrZero(b - a);
            // When both end centres coincide there is no direction to normalize, so the object's
            // up axis stands in.
            if (axis == Vec3(0.0f)) axis = object().up();
            // A cross product with a nearly parallel vector is close to zero, so an axis near
            // vertical is crossed with X instead of Y.
            Vec3 side = normalizeOrZero(
                glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
            // The axis and side are perpendicular unit vectors, so this one needs no normalizing.
            Vec3 side2 = glm::cross(axis, side);
            for (Vec3 s : {side, -side, side2, -side2}) g.line(a + s * o.radius, b + s * o.radius);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            if (!d.triangles || !d.vertices) break;
            const auto& t = *d.triangles;
            const auto& v = *d.vertices;
            // Counted in indices: at most 4096 whole triangles are drawn, and the rest of a larger
            // mesh is left out.
            const size_t limit = std::min(t.size(), size_t(3 * 4096));  // keep the overlay light
            // The sign is tested before the cast, which would turn a negative index into a huge
            // one. A triangle with any bad index is skipped, so nothing is read outside the vertex
            // list.
            auto ok = [&](int k) { return k >= 0 && size_t(k) < v.size(); };
            for (size_t i = 0; i + 2 < limit; i += 3) {
                if (!ok(t[i]) || !ok(t[i + 1]) || !ok(t[i + 2])) continue;
                Vec3 p0 = w(v[size_t(t[i])]), p1 = w(v[size_t(t[i + 1])]),
                     p2 = w(v[size_t(t[i + 2])]);
                g.line(p0, p1);
                g.line(p1, p2);
                g.line(p2, p0);
            }
            break;
        }
    }
    g.color = saved;
}

// ---- shapes ----

void BoxCollider::describe(TypeBuilder<BoxCollider>& b) {
    b.base<Collider>();
    b.field("size", &BoxCollider::size, eng::above(0, 100000));
}
WS_COMPONENT_IMPL(BoxCollider)

ShapeDesc BoxCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size;
    return d;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& b) {
    b.base<Collider>();
    b.field("radius", &SphereCollider::radius, eng::above(0, 100000));
}
WS_COMPONENT_IMPL(SphereCollider)

ShapeDesc SphereCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius;
    return d;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& b) {
    b.base<Collider>();
    b.field("radius", &CapsuleCollider::radius, eng::above(0, 100000))
        .field("height", &CapsuleCollider::height, eng::above(0, 100000))
        .field("direction", &CapsuleCollider::direction);
}
WS_COMPONENT_IMPL(CapsuleCollider)

ShapeDesc CapsuleCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& b) {
    b.base<Collider>();
    b.field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
}
WS_COMPONENT_IMPL(MeshCollider)

std::string MeshCollider::validate() const {
    // Returns an empty string when the mesh is usable, otherwise the first problem found. An empty
    // mesh passes. With 4 vertices, an index of 4 is already out of range, as the last valid one
    // is 3.
    if (triangles.size() % 3 != 0)
        return "triangles: " + std::to_string(triangles.size()) + " indices is not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || size_t(triangles[i]) >= vertices.size())
            return "triangles/" + std::to_string(i) + ": index " + std::to_string(triangles[i]) +
                   " is out of range (" + std::to_string(vertices.size()) + " vertices)";
    return {};
}

// Installs the new lists first because validate() reads the members. On an error the old lists are
// moved back before throwing, so the caller keeps the previous mesh and meshChanged() is not
// reached.
void MeshCollider::setMesh(std::vector<Vec3> v, std::vector<int> t) {
    std::vector<Vec3> oldV = std::move(vertices);
    std::vector<int> oldT = std::move(triangles);
    vertices = std::move(v);
    triangles = std::move(t);
    std::string err = validate();
    if (!err.empty()) {
        vertices = std::move(oldV);
        triangles = std::move(oldT);
        throw std::invalid_argument("MeshCollider on '" + objectPath(object()) + "': " + err);
    }
    meshChanged();
}

ShapeDesc MeshCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    // Points into this component's own lists, so the description must not outlive it. Comparing
    // two descriptions compares the pointers and not the contents, so an edit that keeps both
    // counts shows only through meshVersion.
    d.vertices = &vertices;
    d.triangles = &triangles;
    d.meshVersion = version_;
    d.vertexCount = vertices.size();
    d.indexCount = triangles.size();
    return d;
}

}  // namespace eng
