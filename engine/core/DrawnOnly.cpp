/*
 * Walks the tree depth-first, ending at the first component that disqualifies it, and stores the
 * result under the tree version and object it was worked out for.
 */
#include "engine/core/DrawnOnly.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {

bool onlyDrawn(const Component& self, const Object& o, bool below, bool sameClassBelow) {
    // `below` is false for `top` alone, so another component of the asker's class on `top` itself
    // gets no exemption.
    for (const auto& c : o.components())
        if (c.get() != &self && !c->readsPlacementOnlyToDraw() &&
            !(below && sameClassBelow && &c->type() == &self.type()))
            return false;
    for (const Object* ch : o.children())
        if (!onlyDrawn(self, *ch, true, sameClassBelow)) return false;
    return true;
}

}  // namespace

bool DrawnOnlyCheck::check(const Component& self, const Object& top, bool sameClassBelow) {
    checkedAt_ = top.scene().treeVersion();
    checked_ = &top;
    answer_ = onlyDrawn(self, top, false, sameClassBelow);
    return answer_;
}

}  // namespace eng
