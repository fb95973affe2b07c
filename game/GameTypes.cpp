#include "game/GameTypes.h"

#include "game/core/Gameplay.h"
#include "game/core/Splash.h"
#include "game/fx/Shake.h"
#include "game/level/QueenTrigger.h"
#include "game/legs/Leg.h"
#include "game/legs/LegController.h"
#include "game/player/Follow.h"
#include "game/player/Joystick.h"
#include "game/player/JumpTrigger.h"
#include "game/player/KeyboardSteer.h"
#include "game/player/PlayerController.h"
#include "game/player/SpiderBase.h"
#include "game/trade/Coin.h"
#include "game/trade/Seller.h"

namespace game {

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
    // Trade.
    r.add<Seller>();
    r.add<Coin>();
    // Level end.
    r.add<QueenTrigger>();
    // Effects.
    r.add<Shake>();
    // Procedural legs.
    r.add<Leg>();
    r.add<LegController>();
}

}  // namespace game
