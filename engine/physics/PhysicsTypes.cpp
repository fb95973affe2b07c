#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerPhysicsTypes(ComponentRegistry& r) { (void)r; }

}  // namespace eng
