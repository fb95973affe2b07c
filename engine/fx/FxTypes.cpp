/*
 * Adds the three effect component types of this folder to the registry the caller passes in.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/fx/PunchScale.h"

namespace eng {

void registerFxTypes(ComponentRegistry& r) {
    r.add<ParticleEmitter>();
    r.add<DestroyAfter>();
    r.add<PunchScale>();
}

}  // namespace eng
