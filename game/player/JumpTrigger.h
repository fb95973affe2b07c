#pragma once
// JumpTrigger: a jump pad. When the spider walks into its trigger volume it leaps
// along the pad's points. A pad needs at least four points (the first and last only
// shape the curve's ends); a pad with fewer does nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Easing.h"

namespace game {

class JumpTrigger : public eng::Component {
    WS_COMPONENT(JumpTrigger)
public:
    std::vector<eng::Ref<eng::Object>> jumpPositions;  // the leap's points, in order
    eng::Ease jumpType = eng::Ease::Linear;            // easing of the leap
    float jumpSpeed = 0;                               // pace, units per second

    void onTriggerEnter(eng::Collider& other) override;
    void onDrawGizmos(eng::Gizmos& g) override;
};

}  // namespace game
