/*
 * Adds the five navigation component types to the registry it is given; a further component type
 * needs its own line in this function.
 */
#include "engine/nav/NavTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAgentType.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavWalkable.h"

namespace eng {

void registerNavTypes(ComponentRegistry& r) {
    r.add<NavMeshSettings>();
    r.add<NavAgentType>();
    r.add<NavWalkable>();
    r.add<NavObstacle>();
    r.add<NavAgent>();
}

}  // namespace eng
