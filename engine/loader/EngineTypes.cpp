/*
 * Registers the engine's component types in one registry, where the scene loader looks up the
 * names used in files.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/loader/Bindings.h"
#include "engine/nav/NavTypes.h"

namespace eng {

void registerEngineTypes(ComponentRegistry& r) {
    registerPhysicsTypes(r);
    registerUiTypes(r);
    registerAnimTypes(r);
    registerGfxTypes(r);
    r.add<StartBindings>();
    r.add<TriggerBindings>();
    registerNavTypes(r);
    registerFxTypes(r);
}

}  // namespace eng
