#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerUiTypes(ComponentRegistry& r) { (void)r; }

}  // namespace eng
