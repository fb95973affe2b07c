#pragma once
// The physics layers of a project: their names and which pairs collide. The
// engine names only its own layers (0 "Default", 2 "Ignore Raycast") and lets
// every pair collide; a project declares the rest in its physics settings file,
// "<assets>/settings/physics.json", which the scene loader applies before each
// scene (see docs/levels.md):
//
//   {"layers": {"3": "Cocoons"},
//    "ignoreCollisions": [["Cocoons", "Default"], ["Cocoons", "Cocoons"]]}
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace eng {

inline constexpr int kLayerCount = 32;
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreRaycast = 2;  // rays pass through by default
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kLayerIgnoreRaycast);

struct PhysicsLayers {
    // The engine's defaults: its two named layers, every pair colliding.
    PhysicsLayers();
    std::array<std::string, kLayerCount> names;
    std::array<uint32_t, kLayerCount> matrix;  // per layer, one bit per layer it collides with

    // The layer with this name, or -1.
    int find(std::string_view name) const;
    bool collide(int a, int b) const;
    // Symmetric. Throws std::out_of_range for a layer outside 0-31.
    void setCollision(int a, int b, bool collide);
};

// The project's settings file in `assetsDir`.
std::string physicsSettingsPath(const std::string& assetsDir);
// Reads a physics settings file; a fault throws AssetError naming the file and the
// field. Without such a file (or without an assets folder) the engine's defaults.
PhysicsLayers loadPhysicsLayers(const std::string& assetsDir);
// The same from the file's text; `fileName` is the name errors give.
PhysicsLayers parsePhysicsLayers(const std::string& text, const std::string& fileName);

// The layers that physics worlds made from now on start with.
class PhysicsSettings : public EngineService {
public:
    explicit PhysicsSettings(Engine&) {}
    PhysicsLayers layers;
};

}  // namespace eng
