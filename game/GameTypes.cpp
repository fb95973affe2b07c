/*
 * Adds the game's component types to a registry, grouped by the part of the game they serve. The
 * registry belongs to the caller and nothing is kept here, so separate registries can be filled
 * independently. The fuzz harnesses' shared registry takes the engine's types first and these
 * second, and scenes are then loaded against the result.
 */
#include "game/GameTypes.h"

#include "game/core/Gameplay.h"
#include "game/core/Splash.h"
#include "game/fx/BillboardFX.h"
#include "game/fx/Bouncing.h"
#include "game/fx/Shake.h"
#include "game/fx/SphereGizmo.h"
#include "game/legs/Leg.h"
#include "game/legs/LegController.h"
#include "game/level/QueenTrigger.h"
#include "game/level/SpiderQueen.h"
#include "game/level/SpiderSlave.h"
#include "game/player/Follow.h"
#include "game/player/Joystick.h"
#include "game/player/JumpTrigger.h"
#include "game/player/KeyboardSteer.h"
#include "game/player/PlayerController.h"
#include "game/player/SpiderBase.h"
#include "game/prey/BugSpawner.h"
#include "game/prey/Cricket.h"
#include "game/prey/Fly.h"
#include "game/prey/Ladybug.h"
#include "game/trade/Coin.h"
#include "game/trade/Nest.h"
#include "game/trade/Seller.h"
#include "game/trade/Toad.h"
#include "game/traps/Trap.h"
#include "game/traps/TrapSpawner.h"
#include "game/ui/Guide.h"
#include "game/ui/UIController.h"

namespace game {

// Each add names a class as a template argument, so the class's header has to be included above. A
// new component type needs its own line here before a registry filled by this function can know
// it.
void registerGameTypes(eng::ComponentRegistry& r) {
    r.add<Gameplay>();
    r.add<Splash>();
    // Player control.
    r.add<Joystick>();
    r.add<KeyboardSteer>();
    r.add<PlayerController>();
    r.add<Follow>();
    r.add<SpiderBase>();
    r.add<JumpTrigger>();
    // Prey.
    r.add<BugSpawner>();
    r.add<Fly>();
    r.add<Cricket>();
    r.add<Ladybug>();
    // Procedural legs.
    r.add<Leg>();
    r.add<LegController>();
    // Traps.
    r.add<Trap>();
    r.add<TrapSpawner>();
    // Trade.
    r.add<Seller>();
    r.add<Coin>();
    r.add<Nest>();
    r.add<Toad>();
    // Level end.
    r.add<SpiderQueen>();
    r.add<SpiderSlave>();
    r.add<QueenTrigger>();
    // Effects.
    r.add<Shake>();
    r.add<Bouncing>();
    r.add<BillboardFX>();
    r.add<SphereGizmo>();
    // Head-up display.
    r.add<UIController>();
    r.add<Guide>();
}

}  // namespace game
