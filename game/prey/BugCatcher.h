#pragma once
// What a prey offers itself to when it walks into a trigger volume: the web.
// The web's component implements it; a prey knows no more of webs than this.
#include "engine/core/Object.h"

namespace game {

class BugCatcher {
public:
    virtual ~BugCatcher() = default;
    // Offered the prey's own scene object and its weight; true when the web takes it.
    virtual bool AddBug(eng::Object& bug, float weight) = 0;
};

}  // namespace game
