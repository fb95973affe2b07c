#pragma once
#include <string>

#include "engine/physics/Collider.h"

namespace eng {

// A static triangle mesh (ground, ramps). On an object with a Rigidbody it takes part
// only while the body is kinematic: Bullet cannot collide moving triangle meshes.
// Triangles with an index out of range are left out (and reported once on stderr).
class MeshCollider : public Collider {
    WS_COMPONENT(MeshCollider)
public:
    std::vector<Vec3> vertices;  // in the object's own axes, before scale
    std::vector<int> triangles;  // three vertex indices per triangle

    // Replaces the mesh; throws std::invalid_argument on a bad index list.
    void setMesh(std::vector<Vec3> v, std::vector<int> t);
    // Call after editing `vertices` or `triangles` in place.
    void meshChanged() { ++version_; }
    // Empty if the mesh is sound, else what is wrong with it.
    std::string validate() const;
    ShapeDesc shapeDesc() const override;

private:
    uint64_t version_ = 0;
};

}  // namespace eng
