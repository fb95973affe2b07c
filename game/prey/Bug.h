#pragma once
// Bug: what every kind of prey shares, and the record the rest of the game reads.
// A prey roams, gets caught in a web, is spun into a cocoon, is carried on the
// spider's back and finally sold; it is the same scene object all the way.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "game/prey/BugType.h"

namespace eng {
class Animator;
class Collider;
class NavAgent;
class Rigidbody;
}  // namespace eng

namespace game {

class Gameplay;

class Bug : public eng::Component {
    WS_ABSTRACT_COMPONENT(Bug)
public:
    // ---- MAIN SETUP ----
    eng::TemplateRef hitFX;        // effect shown where the prey is caught
    float weight = 0;              // webs sum the weights of the prey they hold
    eng::Ref<eng::Object> cocoon;  // child that shows the cocoon; hidden until spinning
    BugType type = BugType::fly;
    // Roaming targets; the spawner hands every copy its own list.
    std::vector<eng::Ref<eng::Object>> waypoints;

protected:
    eng::Ref<eng::NavAgent> agent;
    bool canMove = true;
    bool cocoonCompleted = false;  // while set, progress reports are ignored
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::Animator> anim;

public:
    // Run-time state, not shown to the designer.
    eng::Vec3 destine{0.0f};
    eng::Vec3 trapPoint{0.0f};
    bool onCoocon = false;  // set once the prey is a finished cocoon
    bool captured = false;  // set once a web accepted the prey

    // The kind's own start; the last step of the shared start.
    virtual void ExtraStart() = 0;
    // Spinning progress of the prey whose scene object has id `id`; progress in [0, 1).
    virtual void CocoonProgress(int32_t id, float progress) = 0;
    // Turns the prey into a finished cocoon (called by the web).
    virtual void CocoonEnd() = 0;

    // Shared start: subscribe to progress reports, look up the prey's own parts,
    // then the kind's own start.
    void onFirstFrame() override;
    // Stops listening to progress reports.
    void onDestroy() override;

protected:
    // ---- steps every kind shares ----
    // Capture steps 1 to 3: offers the prey to the web whose trigger it entered,
    // unless `once` is already set. True (and `once` set) when the web took it.
    bool OfferToWeb(eng::Collider& other, bool& once);
    // Spinning progress: shows the cocoon and grows it in height.
    void ShowCocoonProgress(int32_t id, float progress);
    // The finished cocoon: marks it, shows the web effect, hides the body parts.
    void FinishCocoon(const std::vector<eng::Ref<eng::Object>>& desactives,
                      const eng::TemplateRef& spiderwebFX);
    // Head for a waypoint drawn from the scene's random source.
    void HeadForRandomWaypoint();
    // A copy of an effect at `at`, destroyed `seconds` later.
    void ShowEffect(const eng::TemplateRef& fx, eng::Vec3 at, float seconds);

private:
    // The game state subscribed to, so a destroyed prey unsubscribes from the right one.
    eng::Ref<Gameplay> subscribedTo_;
};

}  // namespace game
