#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavTypes.h"

namespace eng {

void registerEngineTypes(ComponentRegistry& r) {
    registerPhysicsTypes(r);
    registerUiTypes(r);
    registerAnimTypes(r);
    registerGfxTypes(r);
    registerNavTypes(r);
    registerFxTypes(r);
}

}  // namespace eng
