/*
 * Detaches the object at creation, then onFrame watches for the end of the former parent.
 */
#include "engine/anim/WorldSpace.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace eng {

void WorldSpace::describe(TypeBuilder<WorldSpace>&) {}
WS_COMPONENT_IMPL(WorldSpace)

void WorldSpace::onCreate() {
    Object& self = object();
    if (Object* p = self.parent()) {
        from_.reset(p);
        hadParent_ = true;
        self.setParent(nullptr, true);
    }
}

void WorldSpace::onFrame() {
    // An empty from_ alone could also mean there never was a parent.
    if (hadParent_ && !from_) scene().destroy(object());
}

}  // namespace eng
