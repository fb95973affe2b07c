/*
 * Adds the animation components Animator, TwoBoneIK, IKRig, WorldSpace and Oscillate to the
 * registry that the caller passes in.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/Oscillate.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/anim/WorldSpace.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerAnimTypes(ComponentRegistry& r) {
    r.add<Animator>();
    r.add<TwoBoneIK>();
    r.add<IKRig>();
    r.add<WorldSpace>();
    r.add<Oscillate>();
}

}  // namespace eng
