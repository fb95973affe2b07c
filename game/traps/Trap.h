#pragma once
// Trap: a web at a build spot. Prey that walk into its trigger offer themselves
// (AddBug); the web keeps them, first in first out, while their summed weight stays
// within its weight limit and it has catches left. While the spider stands at the
// spot, the spot calls Work every physics step: the web brings the oldest prey in
// front of the spider and spins it into a cocoon, reporting the progress, and hands
// the finished cocoon over through Gameplay's OnCocoonCompleted. A web that has
// used up its catches and has nothing left waiting breaks (OnTrapDestroy).
//
// Limits grow with the traps upgrade level, read afresh at every use.
#include <cstdint>
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"
#include "game/prey/BugCatcher.h"

namespace eng {
class Collider;
class Object;
class Rigidbody;
class WorldLabel;
}  // namespace eng

namespace game {

class Gameplay;
class SpiderBase;

class Trap : public eng::Component, public BugCatcher {
    WS_COMPONENT(Trap)

    float maxWeigth = 0;      // weight limit at traps level 0
    float maxResistence = 0;  // catches before the web breaks, at traps level 0 (whole number)
    eng::Ref<eng::Object> midPoint;
    eng::Ref<eng::WorldLabel> amount;  // shows the weight held
    eng::Ref<eng::WorldLabel> tresistance;

public:
    int32_t idTrap = 0;  // the build spot's id, written by the spot

private:
    eng::Ref<eng::Object> alertPopup;  // shown while the web holds weight
    float currentWeigth = 0;
    std::deque<eng::Ref<eng::Object>> queue;  // caught prey waiting, oldest first
    eng::Ref<eng::Object> currentBug;         // the prey being moved or spun
    float cocoonProgress = 0;
    float currentResistence = 0;  // catches since the web was last broken
    bool onPosition = false;      // currentBug has arrived in front of the spider

public:
    // Offered by a prey that walks into the web; true when the web keeps it.
    bool AddBug(eng::Object& bug, float weight) override;
    // One physics step of the spider standing at the spot.
    void Work(SpiderBase& spider);

    void onFirstFrame() override;
    void onDestroy() override;
    void onTriggerLeave(eng::Collider& other) override;

    // Read-only views for the spot, the debug inspector and tests.
    float CurrentWeigth() const { return currentWeigth; }
    float CurrentResistence() const { return currentResistence; }
    float CocoonProgress() const { return cocoonProgress; }
    bool OnPosition() const { return onPosition; }
    size_t QueueCount() const { return queue.size(); }
    const std::deque<eng::Ref<eng::Object>>& Queue() const { return queue; }
    eng::Object* CurrentBug() const { return currentBug.get(); }

private:
    void UpdateUI();
    void CurrentCocoon(float workSpeed);
    void CompleteCoocoon(eng::Rigidbody& body);
    float trapsLevel() const;

    eng::Ref<Gameplay> subscribedTo_;
    eng::TweenId popupHide_ = 0;  // the marker's shrink-and-hide tween, while it runs
};

}  // namespace game
