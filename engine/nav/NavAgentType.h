#pragma once
// NavAgentType: crowd settings shared by every agent that names this type (prey,
// slave spiders...). Cheap types (no separation, low or no avoidance, a short
// query range) keep a large crowd fast. Agents naming an unknown type use the
// built-in "default" settings.
#include <string>

#include "engine/core/Component.h"

namespace eng {

class NavAgentType : public Component {
    WS_COMPONENT(NavAgentType)
public:
    std::string typeName = "default";
    // Obstacle avoidance: -1 off, 0 low ... 3 high quality.
    int avoidanceQuality = 3;
    bool separation = true;
    float separationWeight = 2.0f;
    // Neighbours and walls are looked for within this many agent radii.
    float collisionQueryRange = 12.0f;
    // The path is shortened over this many agent radii ahead.
    float pathOptimizationRange = 30.0f;
    bool anticipateTurns = true;
    bool optimizeVisibility = true;
    bool optimizeTopology = true;

    // Detour update flags for these settings.
    unsigned char updateFlags() const;
};

}  // namespace eng
