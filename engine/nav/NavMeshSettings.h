#pragma once
// NavMeshSettings: how the scene's navigation mesh is built, and the size of its
// crowd. One per scene (the first one found counts); a scene without one builds
// with these defaults. The F1 overlay draws the built mesh from here.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace eng {

class NavMeshSettings : public Component {
    WS_COMPONENT(NavMeshSettings)
public:
    float agentRadius = 0.3f;     // walls and obstacles are kept this far from the mesh
    float agentHeight = 1.0f;     // least headroom over a walkable surface
    float agentMaxClimb = 0.35f;  // highest step walked up
    float agentMaxSlope = 45.0f;  // steepest walkable slope, degrees
    float cellSize = 0.3f;        // horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;      // vertical voxel size
    int maxAgents = 1024;         // crowd capacity; agents beyond it stay out of the crowd
    // Walkable regions smaller than this many cells (along a side) are dropped.
    int minRegionSize = 4;
    // Crowd updates a second; objects move every frame, going on along their last
    // step between updates. 0 updates the crowd every frame.
    float crowdRate = 30.0f;
    // Objects whose static colliders are ground, besides those marked NavWalkable.
    std::vector<Ref<Object>> walkable;

    void onCreate() override;
    void onDrawGizmos(Gizmos& g) override;
};

}  // namespace eng
