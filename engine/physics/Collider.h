#pragma once
// Collider: the abstract base of the collision shapes. A collider on an object
// with a Rigidbody is part of that body; without one it is static (it moves only
// when code moves its object). A trigger reports overlaps instead of colliding.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

enum class ShapeAxis { X = 0, Y = 1, Z = 2 };
template <>
struct EnumNames<ShapeAxis> {
    static const std::vector<std::pair<const char*, ShapeAxis>>& get();
};

// What the world builds a shape from. The world compares it every step with the one
// it built from, so edits of designer fields take effect on the next step.
struct ShapeDesc {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{1.0f};                              // box: full size
    float radius = 0.5f;                          // sphere, capsule
    float height = 2.0f;                          // capsule: total height, caps included
    ShapeAxis axis = ShapeAxis::Y;                // capsule
    const std::vector<Vec3>* vertices = nullptr;  // mesh
    const std::vector<int>* triangles = nullptr;  // mesh: three indices per triangle
    uint64_t meshVersion = 0;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
    WS_ABSTRACT_COMPONENT(Collider)
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // offset of the shape in the object's own axes (scaled)

    virtual ShapeDesc shapeDesc() const = 0;
    // Whether `d` still describes this shape (a cheap check the world runs every step).
    virtual bool shapeMatches(const ShapeDesc& d) const { return shapeDesc() == d; }
    // The enabled Rigidbody on the same object, if any.
    Rigidbody* attachedRigidbody() const;
    // Axis-aligned world bounds of the shape (for tools such as the navigation build).
    void worldBounds(Vec3& min, Vec3& max) const;
    // Whether the collider is in the physics world (live).
    bool inWorld() const { return world_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDrawGizmos(Gizmos& g) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while registered
};

}  // namespace eng
