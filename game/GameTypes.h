#pragma once
// The game's component types, for the scene loader.
#include "engine/core/ComponentRegistry.h"

namespace game {

void registerGameTypes(eng::ComponentRegistry& r);

}  // namespace game
