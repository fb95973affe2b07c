#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerEngineTypes(ComponentRegistry& r) {
    registerPhysicsTypes(r);
    registerUiTypes(r);
    registerAnimTypes(r);
    registerGfxTypes(r);
}

}  // namespace eng
