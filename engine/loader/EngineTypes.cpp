#include "engine/core/ComponentRegistry.h"
#include "engine/loader/Bindings.h"

namespace eng {

void registerEngineTypes(ComponentRegistry& r) {
    registerPhysicsTypes(r);
    registerUiTypes(r);
    registerAnimTypes(r);
    registerGfxTypes(r);
    r.add<StartBindings>();
    r.add<TriggerBindings>();
}

}  // namespace eng
