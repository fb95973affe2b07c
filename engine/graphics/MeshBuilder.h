#pragma once
// Procedural meshes for the renderer's primitives. Pure CPU code, so the
// shapes can be checked without a window; the renderer uploads each distinct
// shape once and reuses it.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class MeshKind { Sphere, Capsule, Box, Cylinder, Cone, Torus, Disc };

// Everything that decides a mesh's vertices; equal shapes share one GPU mesh.
struct MeshShape {
    MeshKind kind = MeshKind::Sphere;
    float radius = 0.5f;
    float height = 1.0f;
    float tube = 0.15f;   // torus: radius of the ring's cross-section
    Vec3 size{1.0f};      // box: full extents
    int segments = 12;    // around the main axis; rings follow from it
    bool smooth = false;  // false: one normal per face, the faceted low-poly look

    bool operator==(const MeshShape&) const = default;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles (a, b, c) with cross(b - a, c - a) pointing outward
};

// Builds the mesh of `shape`, centred on the origin; y is the main axis
// (capsule, cylinder, cone) and the ring plane (torus, disc) is x-z.
// Segment counts are clamped to 3..64.
MeshData buildMesh(const MeshShape& shape);

// Half extents of the shape's bounding box, in the mesh's own space.
Vec3 meshHalfExtents(const MeshShape& shape);

struct MeshShapeHash {
    size_t operator()(const MeshShape& s) const;
};

}  // namespace eng
