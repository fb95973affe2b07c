/*
 * Builds each kind of mesh and checks its geometry by properties that hold for any tessellation,
 * instead of comparing stored vertices. Triangles must be wound outwards, agree with their normals
 * and stay within the reported half extents, while segment counts are forced into a usable range.
 * Shapes also have to compare and hash by their values. A last test turns an object with the
 * spinner through an engine's frames.
 */
#include <gtest/gtest.h>

#include "engine/graphics/MeshBuilder.h"

namespace {

using eng::MeshKind;
using eng::Vec3;

// Every triangle faces away from the shape's inside: for convex shapes the
// centre, for a torus the nearest point of its ring.
Vec3 insidePointFor(const eng::MeshShape& s, Vec3 p) {
    if (s.kind == MeshKind::Torus) {
        const Vec3 flat(p.x, 0, p.z);
        // A point on the axis has no nearest ring point, and normalising a zero vector would give
        // NaN, so the centre is returned instead.
        return glm::length(flat) > 0 ? glm::normalize(flat) * s.radius : Vec3(0);
    }
    if (s.kind == MeshKind::Capsule) {
        // Half the length of the straight part: height 2 and radius 0.7 give 0.3. A capsule lower
        // than its two caps gives 0, which keeps the bounds of the clamp in order.
        const float half = std::max(s.height * 0.5f - s.radius, 0.0f);
        return {0, std::clamp(p.y, -half, half), 0};
    }
    return Vec3(0);
}

TEST(MeshBuilder, EveryShapeFacesOutwardAndFitsItsBounds) {
    for (bool smooth : {false, true}) {
        for (MeshKind kind : {MeshKind::Sphere, MeshKind::Capsule, MeshKind::Box,
                              MeshKind::Cylinder, MeshKind::Cone, MeshKind::Torus}) {
            eng::MeshShape s;
            s.kind = kind;
            s.radius = 0.7f;
            s.height = 2.0f;
            s.tube = 0.2f;
            s.size = {1, 2, 3};
            s.segments = 10;
            s.smooth = smooth;
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " smooth " << smooth);
            const eng::MeshData m = eng::buildMesh(s);
            ASSERT_GT(m.indices.size(), 0u);
            ASSERT_EQ(m.indices.size() % 3, 0u);
            const Vec3 half = eng::meshHalfExtents(s);
            for (auto& v : m.vertices) {
                ASSERT_LE(std::abs(v.position.x), half.x + 1e-4f);
                ASSERT_LE(std::abs(v.position.y), half.y + 1e-4f);
                ASSERT_LE(std::abs(v.position.z), half.z + 1e-4f);
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            }
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const Vec3 a = m.vertices[m.indices[i]].position;
                const Vec3 b = m.vertices[m.indices[i + 1]].position;
                const Vec3 c = m.vertices[m.indices[i + 2]].position;
                const Vec3 centre = (a + b + c) / 3.0f;
                const Vec3 n = glm::cross(b - a, c - a);
                // A triangle without area has no facing, so the sign test below would mean nothing
                // for it. Collapsed triangles at poles or tips must therefore be left out of the
                // mesh.
                ASSERT_GT(glm::length(n), 0.0f);
                const Vec3 out = centre - insidePointFor(s, centre);
                ASSERT_GT(glm::dot(n, out), 0.0f) << "triangle " << i / 3;
                // Stored normals agree with the winding.
                ASSERT_GT(glm::dot(m.vertices[m.indices[i]].normal, n), 0.0f);
            }
        }
    }
}

TEST(MeshBuilder, DiscHasBothFacesAndSegmentsAreClamped) {
    eng::MeshShape s;
    s.kind = MeshKind::Disc;
    s.segments = 8;
    const eng::MeshData d = eng::buildMesh(s);
    // One triangle per segment on each side, 2 × 8 × 3 = 48 indices. Both sides are real geometry,
    // so the disc stays visible from below when back faces are culled.
    EXPECT_EQ(d.indices.size(), 2u * 8u * 3u);
    int up = 0, down = 0;
    for (auto& v : d.vertices) (v.normal.y > 0 ? up : down)++;
    EXPECT_EQ(up, down);

    s.kind = MeshKind::Sphere;
    // Too few segments are raised until there is a solid, and too many are cut down, so a bad
    // value in a scene costs at most 8192 vertices.
    s.segments = -4;
    EXPECT_GT(eng::buildMesh(s).indices.size(), 0u);
    s.segments = 100000;
    EXPECT_LE(eng::buildMesh(s).vertices.size(), 64u * 32u * 4u);
}

TEST(MeshBuilder, ShapesThatDifferHashAndCompareApart) {
    eng::MeshShape a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(eng::MeshShapeHash()(a), eng::MeshShapeHash()(b));
    b.radius = 0.51f;
    EXPECT_NE(a, b);
    // Equal hashes would be legal for unequal shapes. The check guards against a hash that leaves
    // out the radius and piles such shapes into one bucket.
    EXPECT_NE(eng::MeshShapeHash()(a), eng::MeshShapeHash()(b));
}

}  // namespace

#include "engine/core/Engine.h"
#include "engine/graphics/Spinner.h"

TEST(Spinner, TurnsAboutItsAxisByGameTime) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "spin"));
    eng::Object& o = scene.create("Coin");
    auto& s = o.add<eng::Spinner>();
    s.degreesPerSecond = 90;
    engine.runFrames(60, 1.0f / 60.0f);  // one second: a quarter turn about y
    EXPECT_NEAR(o.forward().x, 1.0f, 1e-3f);
    engine.time().timeScale = 0;  // paused: no spin
    engine.runFrames(30, 1.0f / 60.0f);
    // Unpaused, these 30 frames would add 45 degrees and bring x down to about 0.71.
    EXPECT_NEAR(o.forward().x, 1.0f, 1e-3f);
}
