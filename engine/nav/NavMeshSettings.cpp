/*
 * Registers the mesh and crowd settings with their ranges, tells the scene's navigation that it is
 * wanted, and draws the built mesh. NavSystem reads the values when it builds, so a change shows
 * only after the next build.
 */
#include "engine/nav/NavMeshSettings.h"

#include "engine/core/TypeInfo.h"
#include "engine/nav/NavSystem.h"

namespace eng {

void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& b) {
    b.field("agentRadius", &NavMeshSettings::agentRadius, inRange(0, 5));
    b.field("agentHeight", &NavMeshSettings::agentHeight, above(0, 20));
    b.field("agentMaxClimb", &NavMeshSettings::agentMaxClimb, inRange(0, 10));
    b.field("agentMaxSlope", &NavMeshSettings::agentMaxSlope, inRange(0, 90));
    b.field("cellSize", &NavMeshSettings::cellSize, inRange(0.05, 4));
    // The build divides by this, so the range stays above 0: a height of 1 over cells of 0.1 needs
    // 10 free voxels.
    b.field("cellHeight", &NavMeshSettings::cellHeight, inRange(0.02, 2));
    b.field("maxAgents", &NavMeshSettings::maxAgents, inRange(1, 10000));
    b.field("minRegionSize", &NavMeshSettings::minRegionSize, inRange(0, 1000));
    b.field("crowdRate", &NavMeshSettings::crowdRate, inRange(0, 240));
    b.field("walkable", &NavMeshSettings::walkable);
}

WS_COMPONENT_IMPL(NavMeshSettings)

void NavMeshSettings::onCreate() {
    navigation(scene()).want();
}

void NavMeshSettings::onDrawGizmos(Gizmos& g) {
    if (auto* n = scene().findSystem<NavSystem>()) n->drawMesh(g);
}

}  // namespace eng
