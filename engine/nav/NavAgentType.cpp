/*
 * Publishes one agent type's crowd settings as named fields with their ranges, and folds its
 * switches into a single Detour flag byte. NavSystem copies both into its type table while
 * building the crowd, so an edit made later waits for the next build.
 */
#include "engine/nav/NavAgentType.h"

#include <DetourCrowd.h>

#include "engine/core/TypeInfo.h"

namespace eng {

void NavAgentType::describe(TypeBuilder<NavAgentType>& b) {
    b.field("typeName", &NavAgentType::typeName);
    b.field("avoidanceQuality", &NavAgentType::avoidanceQuality, inRange(-1, 3));
    b.field("separation", &NavAgentType::separation);
    b.field("separationWeight", &NavAgentType::separationWeight, atLeast(0));
    b.field("collisionQueryRange", &NavAgentType::collisionQueryRange, inRange(0, 100));
    b.field("pathOptimizationRange", &NavAgentType::pathOptimizationRange, inRange(0, 1000));
    b.field("anticipateTurns", &NavAgentType::anticipateTurns);
    b.field("optimizeVisibility", &NavAgentType::optimizeVisibility);
    b.field("optimizeTopology", &NavAgentType::optimizeTopology);
}

WS_COMPONENT_IMPL(NavAgentType)

unsigned char NavAgentType::updateFlags() const {
    unsigned char f = 0;
    if (anticipateTurns) f |= DT_CROWD_ANTICIPATE_TURNS;
    // Avoidance has no switch of its own: -1 leaves the flag out, while 0 to 3 set it and also
    // pick the sampling quality.
    if (avoidanceQuality >= 0) f |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (separation) f |= DT_CROWD_SEPARATION;
    if (optimizeVisibility) f |= DT_CROWD_OPTIMIZE_VIS;
    if (optimizeTopology) f |= DT_CROWD_OPTIMIZE_TOPO;
    return f;
}

}  // namespace eng
