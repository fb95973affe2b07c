#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

void registerAnimTypes(ComponentRegistry& r) {
    r.add<Animator>();
}

}  // namespace eng
