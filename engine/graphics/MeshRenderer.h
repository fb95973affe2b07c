#pragma once
// A procedural mesh drawn with a flat colour. Composite models are object
// trees of these, declared in templates.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/graphics/MeshBuilder.h"

namespace eng {

template <>
struct EnumNames<MeshKind> {
    static const std::vector<std::pair<const char*, MeshKind>>& get();
};

class MeshRenderer : public Component {
    WS_COMPONENT(MeshRenderer)
public:
    MeshKind mesh = MeshKind::Sphere;
    float radius = 0.5f;  // sphere, capsule, cylinder, cone base, torus ring, disc
    float height = 1.0f;  // capsule (total), cylinder, cone
    float tube = 0.15f;   // torus cross-section radius
    Vec3 size{1.0f};      // box extents
    int segments = 12;
    bool smooth = false;  // faceted by default: the low-poly look
    // Read every frame by the renderer, so a colour tween shows at once.
    Color color{1.0f};
    // How much of the colour shows unlit (0 lit normally, 1 glows flat).
    float emission = 0.0f;
    bool castShadow = false;
    // Radius of the blob shadow; 0 takes it from the mesh's size and scale.
    float shadowRadius = 0.0f;
    bool visible = true;

    MeshShape shape() const;
    // The blob shadow's radius in world units.
    float worldShadowRadius() const;

    void onEnable() override;
    void onDisable() override;
    bool readsPlacementOnlyToDraw() const override { return true; }
};

}  // namespace eng
