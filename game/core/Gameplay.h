#pragma once
// Gameplay: the game state of a playable level (coins, upgrade levels, price tables)
// and its event hub. Every component reaches it through `Gameplay::i`; game-wide news
// travels only as the twelve events below, each raised by the operation of the same
// name with the suffix Success.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {
class Rigidbody;
}

namespace game {

class Bug;  // prey record, game/prey/Bug.h

class Gameplay : public eng::Component {
    WS_COMPONENT(Gameplay)
public:
    // The current level's game state. Set when a Gameplay is created (the last one
    // created wins). Cleared when that Gameplay is destroyed, so that raises made while
    // a level is torn down (a slave spider's destroy hook, for one) find it empty instead
    // of reaching a game state that is going away: callers check `i`, or use `I()`,
    // whose MissingReference the frame loop counts.
    static Gameplay* i;
    // `i`, or a MissingReference when there is none.
    static Gameplay& I();

    eng::Ref<eng::Object> nestPosition;
    std::vector<int32_t> priceLvl, priceSpeed, pricePower, priceTraps;

    // Only Gameplay raises these; everybody else calls the matching ...Success operation.
    eng::OwnedEvent<Gameplay, eng::Vec3, float> OnMove;  // dir, speed
    eng::OwnedEvent<Gameplay> OnStopMove;
    eng::OwnedEvent<Gameplay> OnWin;
    eng::OwnedEvent<Gameplay> OnGameOver;
    eng::OwnedEvent<Gameplay, eng::Rigidbody&> OnCocoonCompleted;  // cocoon
    eng::OwnedEvent<Gameplay, int32_t, float> OnCocoonProgress;    // id, percent
    eng::OwnedEvent<Gameplay, float> OnModifyCoin;                 // value
    eng::OwnedEvent<Gameplay, float, float> OnShake;               // amplitude, seconds
    eng::OwnedEvent<Gameplay, int32_t> OnTrapDestroy;              // id
    eng::OwnedEvent<Gameplay, int32_t> OnUpgrade;                  // id
    eng::OwnedEvent<Gameplay, Bug&> OnDestroyBug;                  // bug
    eng::OwnedEvent<Gameplay, bool> OnNestShow;                    // show

    float coins = 0;
    int32_t idLvl = 0, idSpeed = 0, idPower = 0, idTraps = 0;

    // Raising operations: each raises its event with its arguments and nothing else,
    // except OnModifyCoinSuccess, which first adds `value` to `coins`.
    void OnMoveSuccess(eng::Vec3 dir, float speed);
    void OnStopMoveSuccess();
    void OnWinSuccess();
    void OnGameOverSuccess();
    void OnCocoonCompletedSuccess(eng::Rigidbody& cocoon);
    void OnCocoonProgressSuccess(int32_t id, float percent);
    void OnModifyCoinSuccess(float value);
    void OnShakeSuccess(float amplitude, float seconds);
    void OnTrapDestroySuccess(int32_t id);
    void OnUpgradeSuccess(int32_t id);
    void OnDestroyBugSuccess(Bug& bug);
    void OnNestShowSuccess(bool show);

    // Loads the other playable level: scene 1 from scene 2, scene 2 from any other
    // (at the end of the frame).
    void Next();

    void onCreate() override;
    void onDestroy() override;
};

}  // namespace game
