#pragma once
// SpiderSlave: a small spider released by a buyer station. It walks to the nest
// and vanishes there; every removal in play raises OnUpgrade with id 0, which the
// nest counts toward its next level.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class Animator;
class NavAgent;
}  // namespace eng

namespace game {

class SpiderSlave : public eng::Component {
    WS_COMPONENT(SpiderSlave)
public:
    eng::Ref<eng::NavAgent> agent;  // found on the first frame
    eng::Ref<eng::Animator> anim;   // found on the first frame

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;
};

}  // namespace game
