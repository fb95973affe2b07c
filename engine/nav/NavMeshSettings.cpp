#include "engine/nav/NavMeshSettings.h"

#include "engine/core/TypeInfo.h"
#include "engine/nav/NavSystem.h"

namespace eng {

void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& b) {
    b.field("agentRadius", &NavMeshSettings::agentRadius);
    b.field("agentHeight", &NavMeshSettings::agentHeight);
    b.field("agentMaxClimb", &NavMeshSettings::agentMaxClimb);
    b.field("agentMaxSlope", &NavMeshSettings::agentMaxSlope);
    b.field("cellSize", &NavMeshSettings::cellSize);
    b.field("cellHeight", &NavMeshSettings::cellHeight);
    b.field("maxAgents", &NavMeshSettings::maxAgents);
    b.field("minRegionSize", &NavMeshSettings::minRegionSize);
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
