#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerGfxTypes(ComponentRegistry& r) { (void)r; }

}  // namespace eng
