#pragma once
// SpiderQueen: comes out of the finished nest, grows into view, walks to her
// destination and attacks there; when her Jump is called (bound in her animator
// asset, after she has stopped) she leaps along the jump points and lands.
//
// Her object carries a NavAgent, a collider with a kinematic Rigidbody (so that
// the exit trigger sees her) and the tag "Queen"; her model carries the Animator
// with the number "walk" and the triggers "attack", "jump" and "ground".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {
class Animator;
class NavAgent;
}  // namespace eng

namespace game {

class SpiderQueen : public eng::Component {
    WS_COMPONENT(SpiderQueen)
public:
    float speed = 0;              // the agent walks at twice this; "walk" is half of it
    eng::Ref<eng::Object> model;  // the visible model, with the animator
    eng::Ref<eng::NavAgent> agent;
    eng::Ref<eng::Animator> anim;
    bool canMove = false;                        // walking toward a destination
    std::vector<eng::Ref<eng::Object>> jumpPos;  // the jump points, in order
    std::vector<eng::Vec3> path;                 // their world positions, at the jump

    // Sends her to `position` (world).
    void NewDestine(eng::Vec3 position);
    // The leap: faces the last jump point and starts the move.
    void Jump();
    void StartJump();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace game
