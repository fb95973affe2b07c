/*
 * Holds the level's game state and relays game events to their subscribers. Creation publishes the
 * instance through a static pointer, I() hands it out, and destruction withdraws it. Each method
 * ending in Success raises the matching event with its own arguments; the coin one also updates
 * the total first.
 */
#include "game/core/Gameplay.h"

#include "engine/core/Engine.h"
#include "engine/core/MissingReference.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace game {

Gameplay* Gameplay::i = nullptr;

Gameplay& Gameplay::I() {
    // The result is a reference, so having no instance cannot be reported as null. Calls made
    // before a Gameplay is created, or after the current one is destroyed, end in this exception.
    if (!i) throw eng::MissingReference("missing reference (Gameplay::i: no game state)");
    return *i;
}

void Gameplay::describe(eng::TypeBuilder<Gameplay>& b) {
    b.onePerScene();  // the level's one game state
    b.field("nestPosition", &Gameplay::nestPosition)
        .field("priceLvl", &Gameplay::priceLvl, eng::atLeast(0))
        .field("priceSpeed", &Gameplay::priceSpeed, eng::atLeast(0))
        .field("pricePower", &Gameplay::pricePower, eng::atLeast(0))
        .field("priceTraps", &Gameplay::priceTraps, eng::atLeast(0))
        .field("coins", &Gameplay::coins, eng::atLeast(0));
    // Operations the level's assets may bind (buttons, animation events).
    b.op("OnStopMoveSuccess", &Gameplay::OnStopMoveSuccess)
        .op("OnWinSuccess", &Gameplay::OnWinSuccess)
        .op("OnGameOverSuccess", &Gameplay::OnGameOverSuccess)
        .op("OnModifyCoinSuccess", &Gameplay::OnModifyCoinSuccess)
        .op("OnTrapDestroySuccess", &Gameplay::OnTrapDestroySuccess)
        .op("OnUpgradeSuccess", &Gameplay::OnUpgradeSuccess)
        .op("OnNestShowSuccess", &Gameplay::OnNestShowSuccess)
        .op("Next", &Gameplay::Next);
}
WS_COMPONENT_IMPL(Gameplay)

void Gameplay::onCreate() {
    // The latest instance created takes over the pointer, even if an earlier one still exists.
    i = this;
}

void Gameplay::onDestroy() {
    // If a newer instance has already taken over, destroying the older one must leave the pointer
    // alone; clearing it regardless would make I() throw while a game state exists.
    if (i == this) i = nullptr;
}

void Gameplay::OnMoveSuccess(eng::Vec3 dir, float speed) {
    OnMove.raise(dir, speed);
}
void Gameplay::OnStopMoveSuccess() {
    OnStopMove.raise();
}
void Gameplay::OnWinSuccess() {
    OnWin.raise();
}
void Gameplay::OnGameOverSuccess() {
    OnGameOver.raise();
}
void Gameplay::OnCocoonCompletedSuccess(eng::Rigidbody& cocoon) {
    OnCocoonCompleted.raise(cocoon);
}
void Gameplay::OnCocoonProgressSuccess(int32_t id, float percent) {
    OnCocoonProgress.raise(id, percent);
}
void Gameplay::OnModifyCoinSuccess(float value) {
    // The total changes before the event is raised, so a subscriber reading coins sees the new
    // amount. The argument is the change, not the total: with 10 coins, -4 leaves 6 and
    // subscribers receive -4.
    coins += value;
    OnModifyCoin.raise(value);
}
void Gameplay::OnShakeSuccess(float amplitude, float seconds) {
    OnShake.raise(amplitude, seconds);
}
void Gameplay::OnTrapDestroySuccess(int32_t id) {
    OnTrapDestroy.raise(id);
}
void Gameplay::OnUpgradeSuccess(int32_t id) {
    OnUpgrade.raise(id);
}
void Gameplay::OnDestroyBugSuccess(Bug& bug) {
    OnDestroyBug.raise(bug);
}
void Gameplay::OnNestShowSuccess(bool show) {
    OnNestShow.raise(show);
}

void Gameplay::Next() {
    // Alternates between two scenes: index 2 leads to 1, and any other active index leads to 2.
    engine().loadScene(engine().activeSceneIndex() == 2 ? 1 : 2);
}

}  // namespace game
