#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerAnimTypes(ComponentRegistry& r) { (void)r; }

}  // namespace eng
