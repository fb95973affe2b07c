#pragma once
// Whether an object and everything below it only get drawn: every component on them
// reads placements only to draw them (Component::readsPlacementOnlyToDraw), apart
// from the asking component itself and, below the object, others of its class when
// it says so. A component that defers pose writes (Object::deferPose) asks this; the
// answer is worked out again only after the scene's tree changed or for another object.
#include <cstdint>

#include "engine/core/Scene.h"

namespace eng {

class DrawnOnlyCheck {
public:
    // Asked every frame: the kept answer is read here, the walk is done out of line.
    bool operator()(const Component& self, const Object& top, bool sameClassBelow) {
        if (top.scene().treeVersion() == checkedAt_ && &top == checked_) return answer_;
        return check(self, top, sameClassBelow);
    }

private:
    bool check(const Component& self, const Object& top, bool sameClassBelow);
    uint64_t checkedAt_ = 0;  // the scene's tree version the answer was found at
    const Object* checked_ = nullptr;
    bool answer_ = false;
};

}  // namespace eng
