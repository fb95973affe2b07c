#pragma once
// SpiderBase: the player's spider. It walks where the joystick points (Gameplay's
// OnMove / OnStopMove), drives its animator, stacks finished cocoons on its back up
// to a carrying limit, and leaps along a curve when it runs into a jump pad.
//
// Its object also carries a Rigidbody (rotation locks, gravity), a collider and an
// Animator with the number "walk", the triggers "jump", "ground", "idle" and the
// flag "work", and is tagged "Player".
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Easing.h"

namespace eng {
class Animator;
class Rigidbody;
}  // namespace eng

namespace game {

class Bug;

class SpiderBase : public eng::Component {
    WS_COMPONENT(SpiderBase)
public:
    float speed = 0;                // walking speed at full stick, before upgrades
    float workSpeed = 0;            // spinning speed at a trap
    float maxAmount = 0;            // carrying limit in cocoons, before upgrades
    eng::Ref<eng::Object> head;     // a point placed anew on every walking step
    eng::Ref<eng::Object> cocoons;  // the anchor on the back; carried cocoons become its children

    eng::Ref<eng::Animator> anim;  // found on the first frame
    float speedNormalize = 0;      // last joystick speed, 0 to 1
    eng::Vec3 direction{0.0f};     // last joystick direction
    eng::Ref<eng::Rigidbody> rb;   // found on the first frame
    std::vector<eng::Vec3> path;   // world points of the current jump
    bool jumping = false;
    int32_t indexCocoon = 0;  // number of carried cocoons, always lstCocoons' length

private:
    std::vector<eng::Ref<Bug>> lstCocoons;  // carried cocoons, bottom first

public:
    eng::Ease ease = eng::Ease::Linear;  // easing of the current jump
    float _spe = 0;                      // pace of the current jump, units per second

    // The carried cocoons, bottom first. Replacing the list keeps indexCocoon equal
    // to its length.
    const std::vector<eng::Ref<Bug>>& LstCocoons() const { return lstCocoons; }
    // Whether this cocoon is still on the back (a sale may have taken it already).
    bool carries(const Bug& cocoon) const {
        for (const eng::Ref<Bug>& b : lstCocoons)
            if (b.get() == &cocoon) return true;
        return false;
    }
    void LstCocoons(std::vector<eng::Ref<Bug>> list);

    // Steering, from Gameplay's events.
    void OnMove(eng::Vec3 dir, float normalized);
    void OnStopMove();
    // The delayed call "Idle": the idle trigger, unless the spider is in the air.
    void Idle();
    // Takes the cocoon whose body is `x` onto the back if there is room.
    void Catch(eng::Rigidbody& x);
    // Forgets a cocoon taken off by a buyer (which moves it itself).
    void ClearList(Bug& bug);
    // Leaps through the world positions of `pos` (at least four; a shorter list is
    // ignored) with the easing `easeType` at `speed` units per second.
    void Jump(const std::vector<eng::Ref<eng::Object>>& pos, eng::Ease easeType, float speed);
    void StartJump();

    void onFirstFrame() override;
    void onPhysicsStep() override;
};

}  // namespace game
