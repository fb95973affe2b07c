/*
 * Plays an effect by looking its operation up by name, so no effect class is named here.
 */
#include "game/fx/Effects.h"

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace game {

void playEffect(eng::Object& effect) {
    for (eng::Component* c : effect.getAllInChildren<eng::Component>(true)) {
        const eng::Operation* op = c->type().op("Play");
        // A Play that takes an argument is skipped.
        if (op && !op->takesArgument) (*op)(*c, eng::Json());
    }
}

}  // namespace game
